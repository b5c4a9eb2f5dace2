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
#include <limits>
#include <type_traits>

#include "number/wide_integer.h"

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

  friend constexpr Extended operator*(Extended x, Extended y);
  friend constexpr Extended operator/(Extended x, Extended y);
  constexpr Extended& operator*=(Extended y);
  constexpr Extended& operator/=(Extended y);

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
constexpr Extended round_to_integral(Extended x);
// Toward zero; a NaN or a value outside the width gives the most negative integer of the width.
constexpr std::int64_t truncate_to_int64(Extended x);
constexpr std::int32_t truncate_to_int32(Extended x);
// The bits of the nearest single-precision number, ties to even: beyond its range an infinity,
// below it a subnormal or zero; every NaN gives the positive quiet NaN 7FC00000.
constexpr std::uint32_t nearest_single_bits(Extended x);

// ---- Implementation: the operations work on the fields as integers. ----

namespace extended_detail {

inline constexpr std::uint64_t integer_bit = Extended::integer_bit;
inline constexpr int exponent_mask = Extended::exponent_mask;
inline constexpr int bias = Extended::exponent_bias;

enum class Kind { zero, finite, infinity, nan, invalid };

// A value as sign, kind and, when finite, significand x 2^(exponent - 63) with the integer bit set.
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent = 0;
  std::uint64_t significand = 0;
};

constexpr Unpacked unpack(Extended x) {
  const int field = x.exponent_field();
  const std::uint64_t m = x.significand();
  const bool negative = x.sign();
  if (field == exponent_mask) {
    if ((m & integer_bit) == 0) return {Kind::invalid, negative};
    return {(m << 1) == 0 ? Kind::infinity : Kind::nan, negative};
  }
  if (field == 0) {
    if (m == 0) return {Kind::zero, negative};
    // Subnormals (and pseudo-denormals) sit at exponent field 1 without the integer bit.
    const int shift = std::countl_zero(m);
    return {Kind::finite, negative, 1 - bias - shift, m << shift};
  }
  if ((m & integer_bit) == 0) return {Kind::invalid, negative};
  return {Kind::finite, negative, field - bias, m};
}

constexpr Extended signed_zero(bool negative) { return Extended::from_fields(negative ? Extended::sign_bit : 0, 0); }

constexpr Extended quieted(Extended nan) { return Extended::from_fields(nan.sign_and_exponent(), nan.significand() | Extended::quiet_bit); }

// One NaN operand: it comes back quiet. Two: the one with the larger significand, the positive one
// of two equal significands.
constexpr Extended nan_result(Extended x, Kind x_kind, Extended y, Kind y_kind) {
  if (x_kind != Kind::nan) return quieted(y);
  if (y_kind != Kind::nan) return quieted(x);
  if (x.significand() != y.significand()) return quieted(x.significand() > y.significand() ? x : y);
  return quieted(x.sign() ? y : x);
}

// x / 2^shift rounded to nearest, ties to even (shift >= 1).
constexpr std::uint64_t rounded_shift(std::uint64_t x, int shift) {
  if (shift > 64) return 0;  // below half of the last place
  if (shift == 64) return x > integer_bit ? 1 : 0;
  const std::uint64_t whole = x >> shift;
  const std::uint64_t rest = x << (64 - shift);
  return whole + ((rest > integer_bit || (rest == integer_bit && (whole & 1) != 0)) ? 1 : 0);
}

// (high, rest) shifted right, every bit shifted out of rest kept as a sticky lowest bit.
constexpr void shift_right_sticky(std::uint64_t& high, std::uint64_t& rest, int shift) {
  if (shift >= 128) {
    rest = (high | rest) != 0 ? 1 : 0;
    high = 0;
  } else if (shift >= 64) {
    const int s = shift - 64;
    const std::uint64_t lost = s == 0 ? rest : (high << (64 - s)) | rest;
    rest = (s == 0 ? high : high >> s) | (lost != 0 ? 1 : 0);
    high = 0;
  } else {
    const std::uint64_t lost = rest << (64 - shift);
    rest = (high << (64 - shift)) | (rest >> shift) | (lost != 0 ? 1 : 0);
    high >>= shift;
  }
}

// The value high.rest x 2^(exponent - 63), high with its top bit set and rest the bits below it,
// rounded once to the format: to nearest with ties to even, denormalised below the normal range.
constexpr Extended rounded(bool negative, int exponent, std::uint64_t high, std::uint64_t rest) {
  int field = exponent + bias;
  if (field >= exponent_mask) return Extended::infinity(negative);
  if (field <= 0) {
    shift_right_sticky(high, rest, 1 - field);
    field = 0;
  }
  if (rest > integer_bit || (rest == integer_bit && (high & 1) != 0)) {
    if (++high == 0) {
      high = integer_bit;
      if (++field == exponent_mask) return Extended::infinity(negative);
    } else if (field == 0 && high == integer_bit) {
      field = 1;  // the largest subnormal rounded up to the smallest normal number
    }
  }
  return Extended::from_fields(static_cast<std::uint16_t>((negative ? Extended::sign_bit : 0) | field), high);
}

// Normal numbers: exponent field 1 .. 7FFE and the integer bit set; the common case, unpacked as
// they stand.
constexpr bool both_normal(Extended x, Extended y) {
  const auto field_x = static_cast<unsigned>(x.exponent_field()) - 1u;
  const auto field_y = static_cast<unsigned>(y.exponent_field()) - 1u;
  return field_x < exponent_mask - 1u && field_y < exponent_mask - 1u && (x.significand() & y.significand() & integer_bit) != 0;
}

// Two significands in [2^63, 2^64) give a product in [2^126, 2^128).
constexpr Extended rounded_product(bool negative, int exponent, std::uint64_t x, std::uint64_t y) {
  Uint128 product = full_product(x, y);
  if ((product.high & integer_bit) == 0) {
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
    --exponent;
  }
  return rounded(negative, exponent, product.high, product.low);
}

// The dividend is placed so that the quotient lies in [2^63, 2^64): 64 bits of result, and the
// remainder against half the divisor gives the rounding.
constexpr Extended rounded_quotient(bool negative, int exponent, std::uint64_t x, std::uint64_t y) {
  Uint128 dividend{x >> 1, x << 63};
  if (x < y) {
    dividend = {x, 0};
    --exponent;
  }
  const auto [quotient, remainder] = divide(dividend, y);
  const std::uint64_t other_part = y - remainder;
  std::uint64_t rest = 0;
  if (remainder != 0) {
    rest = remainder == other_part ? integer_bit : remainder > other_part ? integer_bit | 1 : 1;
  }
  return rounded(negative, exponent, quotient, rest);
}


constexpr Extended product(Extended x, Extended y) {
  if (both_normal(x, y)) {
    return rounded_product(x.sign() != y.sign(), x.exponent_field() + y.exponent_field() - 2 * bias + 1, x.significand(),
                           y.significand());
  }
  const Unpacked a = unpack(x);
  const Unpacked b = unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.kind != Kind::finite || b.kind != Kind::finite) {
    if (a.kind == Kind::invalid || b.kind == Kind::invalid) return Extended::indefinite();
    if (a.kind == Kind::nan || b.kind == Kind::nan) return nan_result(x, a.kind, y, b.kind);
    if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
      return a.kind == Kind::zero || b.kind == Kind::zero ? Extended::indefinite() : Extended::infinity(negative);
    }
    return signed_zero(negative);
  }
  return rounded_product(negative, a.exponent + b.exponent + 1, a.significand, b.significand);
}

constexpr Extended quotient(Extended x, Extended y) {
  if (both_normal(x, y)) {
    return rounded_quotient(x.sign() != y.sign(), x.exponent_field() - y.exponent_field(), x.significand(), y.significand());
  }
  const Unpacked a = unpack(x);
  const Unpacked b = unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.kind != Kind::finite || b.kind != Kind::finite) {
    if (a.kind == Kind::invalid || b.kind == Kind::invalid) return Extended::indefinite();
    if (a.kind == Kind::nan || b.kind == Kind::nan) return nan_result(x, a.kind, y, b.kind);
    if (a.kind == b.kind) return Extended::indefinite();  // 0/0, inf/inf
    if (a.kind == Kind::infinity || b.kind == Kind::zero) return Extended::infinity(negative);
    return signed_zero(negative);
  }
  return rounded_quotient(negative, a.exponent - b.exponent, a.significand, b.significand);
}

constexpr Extended integral(Extended x) {
  const Unpacked a = unpack(x);
  if (a.kind == Kind::invalid) return Extended::indefinite();
  if (a.kind == Kind::nan) return quieted(x);
  if (a.kind != Kind::finite || a.exponent >= 63) return x;  // already integral
  const std::uint64_t whole = a.exponent < -1 ? 0 : rounded_shift(a.significand, 63 - a.exponent);
  const Extended magnitude(whole);
  return a.negative ? -magnitude : magnitude;
}

constexpr std::int64_t truncated(Extended x) {
  constexpr std::int64_t out_of_range = std::numeric_limits<std::int64_t>::min();
  const Unpacked a = unpack(x);
  if (a.kind == Kind::zero) return 0;
  // 2^63 and beyond do not fit; -2^63 does, and is the out-of-range value itself.
  if (a.kind != Kind::finite || a.exponent >= 63) return out_of_range;
  if (a.exponent < 0) return 0;
  const std::uint64_t magnitude = a.significand >> (63 - a.exponent);
  return a.negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

constexpr std::uint32_t single_bits(Extended x) {
  constexpr std::uint32_t infinity = 0x7F800000u;
  const Unpacked a = unpack(x);
  const std::uint32_t sign = a.negative ? 0x80000000u : 0;
  switch (a.kind) {
    case Kind::invalid:
    case Kind::nan: return 0x7FC00000u;
    case Kind::infinity: return sign | infinity;
    case Kind::zero: return sign;
    case Kind::finite: break;
  }
  if (a.exponent >= 128) return sign | infinity;
  std::uint64_t bits = 0;
  if (a.exponent >= -126) {
    // 24 significant bits; a carry out of them moves into the exponent field, up to infinity.
    bits = (static_cast<std::uint64_t>(a.exponent + 126) << 23) + rounded_shift(a.significand, 40);
  } else {
    // Subnormal: whole units of 2^-149; rounding up into 2^23 gives the smallest normal number.
    bits = rounded_shift(a.significand, -86 - a.exponent);
  }
  return sign | static_cast<std::uint32_t>(bits < infinity ? bits : infinity);
}

}  // namespace extended_detail

constexpr Extended operator*(Extended x, Extended y) { return extended_detail::product(x, y); }
constexpr Extended operator/(Extended x, Extended y) { return extended_detail::quotient(x, y); }
constexpr Extended& Extended::operator*=(Extended y) { return *this = *this * y; }
constexpr Extended& Extended::operator/=(Extended y) { return *this = *this / y; }
constexpr Extended round_to_integral(Extended x) { return extended_detail::integral(x); }
constexpr std::int64_t truncate_to_int64(Extended x) { return extended_detail::truncated(x); }
constexpr std::int32_t truncate_to_int32(Extended x) {
  constexpr std::int32_t out_of_range = std::numeric_limits<std::int32_t>::min();
  const std::int64_t wide = extended_detail::truncated(x);
  if (wide < out_of_range || wide > std::numeric_limits<std::int32_t>::max()) return out_of_range;
  return static_cast<std::int32_t>(wide);
}
constexpr std::uint32_t nearest_single_bits(Extended x) { return extended_detail::single_bits(x); }

}  // namespace qv
