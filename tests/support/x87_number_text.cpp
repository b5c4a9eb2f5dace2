#include "support/x87_reference.h"

#ifdef QV_X87_LONG_DOUBLE

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv::x87 {

namespace {

// The power-of-ten tables as the native literals give them.
constexpr std::uint32_t small_powers_of_ten[8] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u};
constexpr long double large_powers_of_ten[10] = {1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};
constexpr int largest_table_exponent = 4096;

}  // namespace


namespace {

constexpr int significant_digits = 15;
constexpr std::uint64_t ten_to_14 = 100000000000000ull;
constexpr std::uint64_t ten_to_15 = 1000000000000000ull;
constexpr std::uint64_t ten_to_17 = 100000000000000000ull;
constexpr std::uint64_t ten_to_18 = 1000000000000000000ull;

// The stored fields of an x87 long double real (little-endian: significand, then sign and exponent).
struct Fields {
  std::uint64_t significand = 0;
  bool negative = false;
  int exponent_field = 0;
};

Fields fields_of(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof(long double));
  Fields fields;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&fields.significand, bytes, sizeof(fields.significand));
  std::memcpy(&sign_and_exponent, bytes + 8, sizeof(sign_and_exponent));
  fields.negative = (sign_and_exponent & 0x8000u) != 0;
  fields.exponent_field = sign_and_exponent & 0x7FFF;
  return fields;
}

// floor(binary_exponent * log10 2): the leading decimal exponent is this or one more.
int estimated_decimal_exponent(int binary_exponent) {
  constexpr std::int64_t log10_of_2_e12 = 301029995663;  // log10(2) x 10^12
  constexpr std::int64_t one_e12 = 1000000000000;
  const std::int64_t product = binary_exponent * log10_of_2_e12;
  const std::int64_t floor = product >= 0 ? product / one_e12 : -((-product + one_e12 - 1) / one_e12);
  return static_cast<int>(floor);
}

// |value| x 10^(17-k) rounded to the nearest integer, ties to even, by the current rounding mode.
long double eighteen_digit_scale(long double magnitude, int k) {
  return std::nearbyint(scale_by_ten_power(magnitude, static_cast<std::int16_t>(17 - k)));
}

struct Digits {
  std::uint64_t fifteen = 0;  // d1 ... d15 as one integer, 10^14 <= fifteen < 10^15
  int k = 0;                  // decimal exponent of d1
};

// Steps 1-5: the 15 rounded significant digits of a normal, finite, non-zero magnitude.
Digits significant_digits_of(long double magnitude, int binary_exponent) {
  int k = estimated_decimal_exponent(binary_exponent);
  long double scaled = eighteen_digit_scale(magnitude, k);
  if (scaled > static_cast<long double>(ten_to_18)) {
    scaled = eighteen_digit_scale(magnitude, ++k);
  } else if (scaled < static_cast<long double>(ten_to_17)) {
    scaled = eighteen_digit_scale(magnitude, --k);
  }
  // A last rounding slip of the scaling cannot push S out of its 18 digits.
  if (!(scaled >= static_cast<long double>(ten_to_17))) scaled = static_cast<long double>(ten_to_17);
  if (scaled > static_cast<long double>(ten_to_18)) scaled = static_cast<long double>(ten_to_18);
  std::uint64_t s = static_cast<std::uint64_t>(scaled);
  if (s == ten_to_18) {
    s = ten_to_17;
    ++k;
  }
  const std::uint64_t sixteen = s / 100;
  std::uint64_t fifteen = sixteen / 10;
  const std::uint64_t sixteenth = sixteen % 10;
  // Only the 16th digit decides; an exact 5 rounds to an even 15th digit.
  if (sixteenth > 5 || (sixteenth == 5 && fifteen % 2 == 1)) ++fifteen;
  if (fifteen == ten_to_15) {
    fifteen = ten_to_14;
    ++k;
  }
  return {fifteen, k};
}

// The digits without trailing zeros: d1 ... dn.
std::string kept_digits(std::uint64_t fifteen) {
  std::string digits = std::to_string(fifteen);
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

std::string exponent_form(const std::string& digits, const char* exponent_sign, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(".").append(digits, 1);
  return text.append(exponent_sign).append(std::to_string(exponent));
}

// The digits d1 ... dn laid out for |value| = 0.d1...dn x 10^E.
std::string layout(const std::string& digits, int e) {
  const int n = static_cast<int>(digits.size());
  if (e > significant_digits) return exponent_form(digits, "E+", e - 1);
  if (e <= 0 && n - e > significant_digits) return exponent_form(digits, "E-", 1 - e);
  if (e >= n) return digits + std::string(static_cast<std::size_t>(e - n), '0');
  if (e > 0) return std::string(digits, 0, static_cast<std::size_t>(e)).append(".").append(digits, static_cast<std::size_t>(e));
  return std::string(".").append(static_cast<std::size_t>(-e), '0').append(digits);
}

// The sign position, then the digits.
Text signed_text(bool negative, const std::string& digits) { return Text(negative ? "-" : " ").append(digits); }

}  // namespace

long double scale_by_ten_power(long double value, std::int16_t p) {
  int power = p;
  // The value takes the largest power first so that the rest of the power stays in the table.
  for (; power > largest_table_exponent; power -= largest_table_exponent) value *= large_powers_of_ten[9];
  for (; power < -largest_table_exponent; power += largest_table_exponent) value /= large_powers_of_ten[9];
  if (power == 0) return value;
  const int magnitude = std::abs(power);
  long double factor = small_powers_of_ten[static_cast<std::size_t>(magnitude % 8)];
  std::size_t bit = 0;
  for (int eights = magnitude / 8; eights != 0; eights >>= 1, ++bit) {
    if (eights & 1) factor *= large_powers_of_ten[bit];
  }
  return power > 0 ? value * factor : value / factor;
}

namespace {

Text number_text_of(long double value) {
  const Fields fields = fields_of(value);
  const bool integer_bit = (fields.significand >> 63) != 0;
  if (fields.exponent_field == 0x7FFF) {
    // Infinity shows as the largest number of the old decimal range; a NaN as zero.
    if ((fields.significand >> 48) != 0x8000u) return " 0";
    return signed_text(fields.negative, "9.99999999999999E+998");
  }
  // Subnormals, and unnormals that the FPU refuses as operands, show as zero.
  if (fields.exponent_field == 0 || !integer_bit) return " 0";
  // Every integer below 10^15 is written in full; the factor search prints nothing else.
  const long double magnitude = std::fabs(value);
  if (magnitude < static_cast<long double>(ten_to_15)) {
    const auto whole = static_cast<std::uint64_t>(magnitude);
    if (static_cast<long double>(whole) == magnitude) return signed_text(fields.negative, std::to_string(whole));
  }
  const Digits digits = significant_digits_of(magnitude, fields.exponent_field - 16383);
  return signed_text(fields.negative, layout(kept_digits(digits.fifteen), digits.k + 1));
}

}  // namespace

Text number_text(long double value) {
  return text_or_fallback([&] { return number_text_of(value); }, [] { return Text(); });
}

Text integer_text(long double value) { return trim_trailing_blanks(trim_leading_blanks(number_text(value))); }

}  // namespace qv::x87

#endif
