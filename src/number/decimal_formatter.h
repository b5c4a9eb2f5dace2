#pragma once
// Number to text and scaling by a power of ten, written once over the real type: the program
// runs them on the extended real, the tests on the x87 unit's own long double as the reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "number/extended.h"
#include "number/power_of_ten.h"
#include "text/text.h"

namespace qv::decimal {

// What the rules need of a real type, given as a struct of static members:
//   Real large_power_of_ten(std::size_t b)   10^(8*2^b), b = 0..9
//   Real round_to_integral(Real)             ties to even
//   std::int64_t truncate_to_int64(Real)     toward zero
//   Extended fields(Real)                    the same ten bytes as an extended real
//   Real magnitude(Real)                     the value without its sign
//   Real two_to_127()                        what a decimal beyond the range reads as
// and static_cast<Real> from a 64-bit integer, *, /, *=, /= and the comparisons.
struct ExtendedArithmetic {
  using Real = Extended;
  static constexpr Real large_power_of_ten(std::size_t b) { return large_powers_of_ten[b]; }
  static constexpr Real round_to_integral(Real x) { return qv::round_to_integral(x); }
  static constexpr std::int64_t truncate_to_int64(Real x) { return qv::truncate_to_int64(x); }
  static constexpr Extended fields(Real x) { return x; }
  static constexpr Real magnitude(Real x) { return abs(x); }
  static constexpr Real two_to_127() {
    return Extended::from_fields(Extended::exponent_bias + 127, Extended::integer_bit);
  }
};

// Everything below has internal linkage: each of the two files that include it (the program's
// conversions and the x87 reference) gets its own copy, so the compiler inlines the steps into
// their one caller as it would functions private to one file.
namespace {

inline constexpr int significant_digits = 15;
inline constexpr std::uint64_t ten_to_14 = 100000000000000ull;
inline constexpr std::uint64_t ten_to_15 = 1000000000000000ull;
inline constexpr std::uint64_t ten_to_17 = 100000000000000000ull;
inline constexpr std::uint64_t ten_to_18 = 1000000000000000000ull;

// value x 10^p, built from the shared power-of-ten tables.
template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Real scale_by_ten_power(Real value, std::int16_t p) {
  const Real largest = Arithmetic::large_power_of_ten(large_powers_of_ten.size() - 1);
  int power = p;
  // The value takes the largest power first so that the rest of the power stays in the table.
  for (; power > largest_table_exponent; power -= largest_table_exponent) value *= largest;
  for (; power < -largest_table_exponent; power += largest_table_exponent) value /= largest;
  if (power == 0) return value;
  const int magnitude = std::abs(power);
  Real factor = static_cast<Real>(small_powers_of_ten[static_cast<std::size_t>(magnitude % 8)]);
  std::size_t bit = 0;
  for (int eights = magnitude / 8; eights != 0; eights >>= 1, ++bit) {
    if (eights & 1) factor *= Arithmetic::large_power_of_ten(bit);
  }
  return power > 0 ? value * factor : value / factor;
}

// floor(binary_exponent * log10 2): the leading decimal exponent is this or one more.
inline int estimated_decimal_exponent(int binary_exponent) {
  constexpr std::int64_t log10_of_2_e12 = 301029995663;  // log10(2) x 10^12
  constexpr std::int64_t one_e12 = 1000000000000;
  const std::int64_t product = binary_exponent * log10_of_2_e12;
  const std::int64_t floor = product >= 0 ? product / one_e12 : -((-product + one_e12 - 1) / one_e12);
  return static_cast<int>(floor);
}

// |value| x 10^(17-k) rounded to the nearest integer, ties to even.
template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Real eighteen_digit_scale(Real magnitude, int k) {
  return Arithmetic::round_to_integral(scale_by_ten_power<Arithmetic>(magnitude, static_cast<std::int16_t>(17 - k)));
}

struct Digits {
  std::uint64_t fifteen = 0;  // d1 ... d15 as one integer, 10^14 <= fifteen < 10^15
  int k = 0;                  // decimal exponent of d1
};

// The 15 rounded significant digits of a normal, finite, non-zero magnitude.
template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Digits significant_digits_of(Real magnitude, int binary_exponent) {
  const auto seventeen_digits = static_cast<Real>(ten_to_17), eighteen_digits = static_cast<Real>(ten_to_18);
  int k = estimated_decimal_exponent(binary_exponent);
  Real scaled = eighteen_digit_scale<Arithmetic>(magnitude, k);
  if (scaled > eighteen_digits) {
    scaled = eighteen_digit_scale<Arithmetic>(magnitude, ++k);
  } else if (scaled < seventeen_digits) {
    scaled = eighteen_digit_scale<Arithmetic>(magnitude, --k);
  }
  // A last rounding slip of the scaling cannot push S out of its 18 digits.
  if (!(scaled >= seventeen_digits)) scaled = seventeen_digits;
  if (scaled > eighteen_digits) scaled = eighteen_digits;
  std::uint64_t s = static_cast<std::uint64_t>(Arithmetic::truncate_to_int64(scaled));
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
inline std::string kept_digits(std::uint64_t fifteen) {
  std::string digits = std::to_string(fifteen);
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

inline std::string exponent_form(const std::string& digits, const char* exponent_sign, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(".").append(digits, 1);
  return text.append(exponent_sign).append(std::to_string(exponent));
}

// The digits d1 ... dn laid out for |value| = 0.d1...dn x 10^E.
inline std::string layout(const std::string& digits, int e) {
  const int n = static_cast<int>(digits.size());
  if (e > significant_digits) return exponent_form(digits, "E+", e - 1);
  if (e <= 0 && n - e > significant_digits) return exponent_form(digits, "E-", 1 - e);
  if (e >= n) return digits + std::string(static_cast<std::size_t>(e - n), '0');
  if (e > 0) {
    const auto whole_digits = static_cast<std::size_t>(e);
    return std::string(digits, 0, whole_digits).append(".").append(digits, whole_digits);
  }
  return std::string(".").append(static_cast<std::size_t>(-e), '0').append(digits);
}

// The sign position, then the digits.
inline Text signed_text(bool negative, const std::string& digits) { return Text(negative ? "-" : " ").append(digits); }

// The value when it is an integer below 10^15, else -1.
inline std::int64_t small_integer_magnitude(int exponent_field, std::uint64_t significand) {
  const int exponent = exponent_field - Extended::exponent_bias;  // 10^15 < 2^50
  if (exponent < 0 || exponent > 49) return -1;
  if ((significand << (exponent + 1)) != 0) return -1;  // a fraction below the units
  const auto whole = static_cast<std::int64_t>(significand >> (63 - exponent));
  return whole < static_cast<std::int64_t>(ten_to_15) ? whole : -1;
}

// At most 15 significant digits, rounded, behind a sign position.
template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Text number_text(Real value) {
  const Extended bits = Arithmetic::fields(value);
  const std::uint64_t significand = bits.significand();
  const int exponent_field = bits.exponent_field();
  const bool integer_bit = (significand >> 63) != 0;
  if (exponent_field == Extended::exponent_mask) {
    // Infinity shows as the largest number of the old decimal range; a NaN as zero.
    if ((significand >> 48) != 0x8000u) return " 0";
    return signed_text(bits.sign(), "9.99999999999999E+998");
  }
  // Subnormals, and unnormals that no operation accepts, show as zero.
  if (exponent_field == 0 || !integer_bit) return " 0";
  // Every integer below 10^15 is written in full; the factor search prints nothing else.
  const std::int64_t whole = small_integer_magnitude(exponent_field, significand);
  if (whole >= 0) return signed_text(bits.sign(), std::to_string(whole));
  const int binary_exponent = exponent_field - Extended::exponent_bias;
  const Digits digits = significant_digits_of<Arithmetic>(Arithmetic::magnitude(value), binary_exponent);
  return signed_text(bits.sign(), layout(kept_digits(digits.fifteen), digits.k + 1));
}

}  // namespace
}  // namespace qv::decimal
