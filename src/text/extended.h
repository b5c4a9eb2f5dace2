#pragma once
// The extended real: every real computation of the program runs in it. It is the x87
// double-extended format (sign, 15-bit exponent, 64-bit significand with an explicit integer bit)
// computed in software, so that every platform gets the same bits: each result is rounded to
// nearest with ties to even, underflows gradually to subnormals and overflows to infinity, and
// no operation traps. Only the operations the program needs are here.
#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace qv {

class Extended {
 public:
  static constexpr std::uint16_t sign_bit = 0x8000;
  static constexpr int exponent_mask = 0x7FFF;  // all ones: infinities and NaNs
  static constexpr int exponent_bias = 16383;
  static constexpr std::uint64_t integer_bit = 0x8000000000000000u;
  static constexpr std::uint64_t quiet_bit = 0x4000000000000000u;

  constexpr Extended() = default;  // +0

  // Exact: the 64-bit significand holds every 64-bit integer.
  template <std::integral Integer>
  constexpr Extended(Integer value) {  // NOLINT: integers convert implicitly, as to any real type
    bool negative = false;
    if constexpr (std::is_signed_v<Integer>) negative = value < 0;
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = negative ? 0 - bits : bits;
    if (magnitude == 0) return;
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    sign_and_exponent_ = static_cast<std::uint16_t>((negative ? sign_bit : 0) | (exponent_bias + 63 - shift));
  }

  static constexpr Extended from_fields(std::uint16_t sign_and_exponent, std::uint64_t significand) {
    Extended value;
    value.sign_and_exponent_ = sign_and_exponent;
    value.significand_ = significand;
    return value;
  }
  static constexpr Extended infinity(bool negative = false) {
    return from_fields(static_cast<std::uint16_t>((negative ? sign_bit : 0) | exponent_mask), integer_bit);
  }
  // The NaN that an invalid operation gives ("real indefinite").
  static constexpr Extended indefinite() {
    return from_fields(static_cast<std::uint16_t>(sign_bit | exponent_mask), integer_bit | quiet_bit);
  }

  constexpr std::uint16_t sign_and_exponent() const { return sign_and_exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr bool sign() const { return (sign_and_exponent_ & sign_bit) != 0; }
  constexpr int exponent_field() const { return sign_and_exponent_ & exponent_mask; }

  friend Extended operator*(Extended x, Extended y);
  friend Extended operator/(Extended x, Extended y);
  Extended& operator*=(Extended y) { return *this = *this * y; }
  Extended& operator/=(Extended y) { return *this = *this / y; }

  // Sign changes touch the sign bit alone, NaNs included.
  friend constexpr Extended operator-(Extended x) {
    return from_fields(static_cast<std::uint16_t>(x.sign_and_exponent_ ^ sign_bit), x.significand_);
  }
  friend constexpr Extended abs(Extended x) {
    return from_fields(static_cast<std::uint16_t>(x.sign_and_exponent_ & ~sign_bit), x.significand_);
  }

  // NaNs and encodings that are no valid operand compare unordered; -0 equals +0.
  friend constexpr bool operator==(Extended x, Extended y) { return compare(x, y) == std::partial_ordering::equivalent; }
  friend constexpr std::partial_ordering operator<=>(Extended x, Extended y) { return compare(x, y); }

 private:
  // An integer bit that does not match the exponent makes an encoding that no operation accepts
  // (unnormals, pseudo-infinities, pseudo-NaNs); a subnormal with the integer bit set is a valid
  // "pseudo-denormal" worth the same as the normal number with exponent field 1.
  constexpr bool is_unordered() const {
    const int field = exponent_field();
    if (field == exponent_mask) return significand_ != integer_bit;  // NaN or invalid; infinity is ordered
    return field != 0 && (significand_ & integer_bit) == 0;
  }
  constexpr bool is_zero() const { return exponent_field() == 0 && significand_ == 0; }
  static constexpr std::partial_ordering compare(Extended x, Extended y) {
    if (x.is_unordered() || y.is_unordered()) return std::partial_ordering::unordered;
    if (x.is_zero() && y.is_zero()) return std::partial_ordering::equivalent;
    if (x.sign() != y.sign()) return x.sign() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Same sign: the magnitudes order as (exponent, significand), subnormals counted at exponent 1.
    const int x_field = x.exponent_field() == 0 ? 1 : x.exponent_field();
    const int y_field = y.exponent_field() == 0 ? 1 : y.exponent_field();
    const std::partial_ordering magnitude =
        x_field != y_field ? x_field <=> y_field : x.significand_ <=> y.significand_;
    return x.sign() ? 0 <=> magnitude : magnitude;
  }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_and_exponent_ = 0;
};

// To an integral value, ties to even; the sign of a zero result is the argument's.
Extended round_to_integral(Extended x);
// Toward zero; a NaN or a value outside the width gives the most negative integer of the width.
std::int64_t truncate_to_int64(Extended x);
std::int32_t truncate_to_int32(Extended x);
// The bits of the nearest single-precision number, ties to even: beyond its range an infinity,
// below it a subnormal or zero; every NaN gives the positive quiet NaN 7FC00000.
std::uint32_t nearest_single_bits(Extended x);

}  // namespace qv
