#include "number/number_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "number/power_of_ten.h"

namespace qv {

namespace {

constexpr int significant_digits = 15;
constexpr std::uint64_t ten_to_14 = 100000000000000ull;
constexpr std::uint64_t ten_to_15 = 1000000000000000ull;
constexpr std::uint64_t ten_to_17 = 100000000000000000ull;
constexpr std::uint64_t ten_to_18 = 1000000000000000000ull;

// floor(binary_exponent * log10 2): the leading decimal exponent is this or one more.
int estimated_decimal_exponent(int binary_exponent) {
  constexpr std::int64_t log10_of_2_e12 = 301029995663;  // log10(2) x 10^12
  constexpr std::int64_t one_e12 = 1000000000000;
  const std::int64_t product = binary_exponent * log10_of_2_e12;
  const std::int64_t floor = product >= 0 ? product / one_e12 : -((-product + one_e12 - 1) / one_e12);
  return static_cast<int>(floor);
}

// |value| x 10^(17-k) rounded to the nearest integer, ties to even.
Extended eighteen_digit_scale(Extended magnitude, int k) {
  return round_to_integral(scale_by_ten_power(magnitude, static_cast<std::int16_t>(17 - k)));
}

struct Digits {
  std::uint64_t fifteen = 0;  // d1 ... d15 as one integer, 10^14 <= fifteen < 10^15
  int k = 0;                  // decimal exponent of d1
};

// Steps 1-5: the 15 rounded significant digits of a normal, finite, non-zero magnitude.
Digits significant_digits_of(Extended magnitude, int binary_exponent) {
  int k = estimated_decimal_exponent(binary_exponent);
  Extended scaled = eighteen_digit_scale(magnitude, k);
  if (scaled > ten_to_18) {
    scaled = eighteen_digit_scale(magnitude, ++k);
  } else if (scaled < ten_to_17) {
    scaled = eighteen_digit_scale(magnitude, --k);
  }
  // A last rounding slip of the scaling cannot push S out of its 18 digits.
  if (!(scaled >= ten_to_17)) scaled = ten_to_17;
  if (scaled > ten_to_18) scaled = ten_to_18;
  std::uint64_t s = static_cast<std::uint64_t>(truncate_to_int64(scaled));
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

Extended scale_by_ten_power(Extended value, std::int16_t p) {
  int power = p;
  // The value takes the largest power first so that the rest of the power stays in the table.
  for (; power > largest_table_exponent; power -= largest_table_exponent) value *= large_powers_of_ten.back();
  for (; power < -largest_table_exponent; power += largest_table_exponent) value /= large_powers_of_ten.back();
  if (power == 0) return value;
  const int magnitude = std::abs(power);
  Extended factor = small_powers_of_ten[static_cast<std::size_t>(magnitude % 8)];
  std::size_t bit = 0;
  for (int eights = magnitude / 8; eights != 0; eights >>= 1, ++bit) {
    if (eights & 1) factor *= large_powers_of_ten[bit];
  }
  return power > 0 ? value * factor : value / factor;
}

namespace {

// The value when it is an integer below 10^15, else -1.
std::int64_t small_integer_magnitude(int exponent_field, std::uint64_t significand) {
  const int exponent = exponent_field - Extended::exponent_bias;  // 10^15 < 2^50
  if (exponent < 0 || exponent > 49) return -1;
  if ((significand << (exponent + 1)) != 0) return -1;  // a fraction below the units
  const auto whole = static_cast<std::int64_t>(significand >> (63 - exponent));
  return whole < static_cast<std::int64_t>(ten_to_15) ? whole : -1;
}

Text number_text_of(Extended value) {
  const std::uint64_t significand = value.significand();
  const int exponent_field = value.exponent_field();
  const bool integer_bit = (significand >> 63) != 0;
  if (exponent_field == Extended::exponent_mask) {
    // Infinity shows as the largest number of the old decimal range; a NaN as zero.
    if ((significand >> 48) != 0x8000u) return " 0";
    return signed_text(value.sign(), "9.99999999999999E+998");
  }
  // Subnormals, and unnormals that no operation accepts, show as zero.
  if (exponent_field == 0 || !integer_bit) return " 0";
  // Every integer below 10^15 is written in full; the factor search prints nothing else.
  const std::int64_t whole = small_integer_magnitude(exponent_field, significand);
  if (whole >= 0) return signed_text(value.sign(), std::to_string(whole));
  const Digits digits = significant_digits_of(abs(value), exponent_field - Extended::exponent_bias);
  return signed_text(value.sign(), layout(kept_digits(digits.fifteen), digits.k + 1));
}

}  // namespace

Text number_text(Extended value) {
  return text_or_fallback([&] { return number_text_of(value); }, [] { return Text(); });
}

Text integer_text(Extended value) { return trim_trailing_blanks(trim_leading_blanks(number_text(value))); }

}  // namespace qv
