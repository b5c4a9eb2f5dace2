// Any two ten-byte extended reals, a power and a text: every operation of the software extended real, and the number
// functions built on it, give the bits of the x87 unit and of their reference versions on long double.
// Only where long double is the x87 type; elsewhere every input passes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/typed_coefficients.h"
#include "support/extended_values.h"
#include "support/x87_reference.h"
#include "number/extended.h"
#include "number/number_text.h"
#include "number/text_to_number.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "differs from the x87 unit: %s\n", what);
    std::abort();
  }
}

#ifdef QV_X87_LONG_DOUBLE
bool same_bits(qv::Extended x, long double y) {
  const qv::Extended z = qv::x87::software(y);
  return x.sign_and_exponent() == z.sign_and_exponent() && x.significand() == z.significand();
}

qv::Extended read_value(const std::uint8_t* data) {
  std::uint64_t significand;
  std::uint16_t sign_and_exponent;
  std::memcpy(&significand, data, sizeof significand);
  std::memcpy(&sign_and_exponent, data + 8, sizeof sign_and_exponent);
  return qv::Extended::from_fields(sign_and_exponent, significand);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef QV_X87_LONG_DOUBLE
  namespace x87 = qv::x87;
  if (size < 20) return 0;
  const qv::Extended x = read_value(data), y = read_value(data + 10);
  const long double a = x87::native(x), b = x87::native(y);
  require(same_bits(x * y, a * b), "multiply");
  require(same_bits(x / y, a / b), "divide");
  // With y's sign and exponent: a factor that puts the product just above a power of two, and a
  // divisor next to x, where only a sticky bit is left below the rounding place.
  if (x.significand() > qv::Extended::integer_bit) {
    const std::uint64_t partner_significand = qv::test::partner_above_2_to_127(x.significand());
    const qv::Extended partner = qv::Extended::from_fields(y.sign_and_exponent(), partner_significand);
    require(same_bits(x * partner, a * x87::native(partner)), "multiply to just above a power of two");
    const qv::Extended neighbour = qv::Extended::from_fields(y.sign_and_exponent(), x.significand() - 1);
    require(same_bits(x / neighbour, a / x87::native(neighbour)), "divide by a neighbour");
  }
  require((x == y) == (a == b) && (x < y) == (a < b) && (x <= y) == (a <= b) && (x > y) == (a > b) &&
              (x >= y) == (a >= b),
          "comparison");
  require(same_bits(round_to_integral(x), x87::round_to_integral(a)), "round to integral");
  require(truncate_to_int64(x) == x87::truncate_to_int64(a), "truncation to 64 bits");
  require(truncate_to_int32(x) == x87::truncate_to_int32(a), "truncation to 32 bits");
  require(nearest_single_bits(x) == x87::nearest_single_bits(a), "single precision");
  require(qv::number_text(x) == x87::number_text(a), "number_text");
  require(qv::coefficient_keeping_low_32_bits(x) == x87::coefficient_keeping_low_32_bits(a) &&
              qv::coefficient_saturating_to_minimum(x) == x87::coefficient_saturating_to_minimum(a),
          "coefficient conversion");
  if (size >= 22) {
    std::int16_t p;
    std::memcpy(&p, data + 20, sizeof p);
    require(same_bits(qv::scale_by_ten_power(x, p), x87::scale_by_ten_power(a, p)), "scale_by_ten_power");
    // The rest as a typed number.
    const qv::Text typed(reinterpret_cast<const char*>(data) + 22, size - 22);
    require(same_bits(qv::text_to_number(typed), x87::text_to_number(typed)), "text_to_number");
  }
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
