/*
 * Supplies the reference results that the software extended real is checked against, computed on
 * the native long double of the x87 unit. The number functions run the shared decimal templates
 * with NativeArithmetic, so their rules are those of the tested code while the arithmetic,
 * rounding and power-of-ten literals come from the hardware. The remaining functions reach the FPU
 * directly through inline assembly. Each one depends on the x87 control word's current rounding
 * mode, except the truncations.
 */
#include "support/x87_reference.h"

#ifdef QV_X87_LONG_DOUBLE

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "number/decimal_scanner.h"

namespace qv::x87 {

namespace {

// Any integer whose magnitude is at least 2^63 lies outside the signed 64-bit range.
constexpr long double two_to_63 = 9223372036854775808.0L;
constexpr long double int32_lowest = -2147483648.0L;
constexpr long double int32_highest = 2147483647.0L;

// The number functions' rules run on the unit's own arithmetic; the powers of ten are the native
// literals, so the extended real's table is checked too.
struct NativeArithmetic {
  using Real = long double;
  // Entry b is 10^(8·2^b), so b runs from 0 (10^8) to 9 (10^4096).
  static Real large_power_of_ten(std::size_t b) {
    constexpr long double powers[] = {1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};
    return powers[b];
  }
  static Real round_to_integral(Real x) { return x87::round_to_integral(x); }
  static std::int64_t truncate_to_int64(Real x) { return x87::truncate_to_int64(x); }
  static Extended fields(Real x) { return software(x); }
  static Real magnitude(Real x) { return std::fabs(x); }
  static Real two_to_127() { return 0x1p127L; }
};

}  // namespace

long double scale_by_ten_power(long double value, std::int16_t p) {
  return decimal::scale_by_ten_power<NativeArithmetic>(value, p);
}

Text number_text(long double value) { return decimal::number_text<NativeArithmetic>(value); }

Text integer_text(long double value) { return trim_trailing_blanks(trim_leading_blanks(number_text(value))); }

long double text_to_number(const Text& text) { return decimal::text_to_number<NativeArithmetic>(text); }

std::int32_t coefficient_keeping_low_32_bits(long double typed) {
  // The rounding follows the current mode; under the default mode 2.5 gives 2 and 3.5 gives 4.
  const long double n = std::nearbyint(typed);
  // Outside the 64-bit range (NaN included) the conversion yields the integer indefinite, whose low half is 0.
  if (!(std::fabs(n) < two_to_63)) return 0;
  // Passing through int64, then uint64, then uint32 keeps only the low 32 bits: 2^32+5 gives 5,
  // and -1 gives 0xFFFFFFFF, which reads back as -1.
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

std::int32_t coefficient_saturating_to_minimum(long double typed) {
  const long double n = std::nearbyint(typed);
  // The test is negated so that a NaN also fails it. The check comes after rounding, so
  // 2147483647.4 passes while 2147483647.6 rounds to 2^31 and gives INT32_MIN.
  if (!(n >= int32_lowest && n <= int32_highest)) return INT32_MIN;
  return static_cast<std::int32_t>(n);
}

long double round_to_integral(long double value) {
  // The "t" constraint places the value on the top of the x87 stack, and FRNDINT rounds it in
  // place by the control word's mode.
  asm("frndint" : "+t"(value));
  return value;
}

std::int64_t truncate_to_int64(long double value) {
  std::int64_t result;
  // FISTTP truncates toward zero whatever the rounding mode, then pops. The "st" clobber records
  // that pop, since the input on the stack top is consumed.
  asm("fisttpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

std::int32_t truncate_to_int32(long double value) {
  std::int32_t result;
  asm("fisttpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

std::uint32_t nearest_single_bits(long double value) {
  // A NaN skips the hardware store, which would carry its payload into the result, and gives one
  // fixed quiet NaN pattern instead.
  if (std::isnan(value)) return 0x7FC00000u;
  float single;
  // FSTS rounds to single precision by the control word's mode and leaves the stack untouched, so
  // no clobber is needed.
  asm("fsts %0" : "=m"(single) : "t"(value));
  return std::bit_cast<std::uint32_t>(single);
}

}  // namespace qv::x87

#endif
