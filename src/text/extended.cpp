#include "text/extended.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "text/wide_integer.h"

namespace qv {

namespace {

constexpr std::uint64_t integer_bit = Extended::integer_bit;
constexpr int exponent_mask = Extended::exponent_mask;
constexpr int bias = Extended::exponent_bias;

enum class Kind { zero, finite, infinity, nan, invalid };

// A value as sign, kind and, when finite, significand x 2^(exponent - 63) with the integer bit set.
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent = 0;
  std::uint64_t significand = 0;
};

Unpacked unpack(Extended x) {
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

Extended signed_zero(bool negative) { return Extended::from_fields(negative ? Extended::sign_bit : 0, 0); }

Extended quieted(Extended nan) { return Extended::from_fields(nan.sign_and_exponent(), nan.significand() | Extended::quiet_bit); }

// One NaN operand: it comes back quiet. Two: the one with the larger significand, the positive one
// of two equal significands.
Extended nan_result(Extended x, Kind x_kind, Extended y, Kind y_kind) {
  if (x_kind != Kind::nan) return quieted(y);
  if (y_kind != Kind::nan) return quieted(x);
  if (x.significand() != y.significand()) return quieted(x.significand() > y.significand() ? x : y);
  return quieted(x.sign() ? y : x);
}

// x / 2^shift rounded to nearest, ties to even (shift >= 1).
std::uint64_t rounded_shift(std::uint64_t x, int shift) {
  if (shift > 64) return 0;  // below half of the last place
  if (shift == 64) return x > integer_bit ? 1 : 0;
  const std::uint64_t whole = x >> shift;
  const std::uint64_t rest = x << (64 - shift);
  return whole + ((rest > integer_bit || (rest == integer_bit && (whole & 1) != 0)) ? 1 : 0);
}

// (high, rest) shifted right, every bit shifted out of rest kept as a sticky lowest bit.
void shift_right_sticky(std::uint64_t& high, std::uint64_t& rest, int shift) {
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
Extended rounded(bool negative, int exponent, std::uint64_t high, std::uint64_t rest) {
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

}  // namespace

Extended operator*(Extended x, Extended y) {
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
  // Two significands in [2^63, 2^64) give a product in [2^126, 2^128).
  Uint128 product = full_product(a.significand, b.significand);
  int exponent = a.exponent + b.exponent + 1;
  if ((product.high & integer_bit) == 0) {
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
    --exponent;
  }
  return rounded(negative, exponent, product.high, product.low);
}

Extended operator/(Extended x, Extended y) {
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
  // The dividend is placed so that the quotient lies in [2^63, 2^64): 64 bits of result, and the
  // remainder against half the divisor gives the rounding.
  int exponent = a.exponent - b.exponent;
  Uint128 dividend{a.significand >> 1, a.significand << 63};
  if (a.significand < b.significand) {
    dividend = {a.significand, 0};
    --exponent;
  }
  const auto [quotient, remainder] = divide(dividend, b.significand);
  const std::uint64_t other_part = b.significand - remainder;
  std::uint64_t rest = 0;
  if (remainder != 0) {
    rest = remainder == other_part ? integer_bit : remainder > other_part ? integer_bit | 1 : 1;
  }
  return rounded(negative, exponent, quotient, rest);
}

Extended round_to_integral(Extended x) {
  const Unpacked a = unpack(x);
  if (a.kind == Kind::invalid) return Extended::indefinite();
  if (a.kind == Kind::nan) return quieted(x);
  if (a.kind != Kind::finite || a.exponent >= 63) return x;  // already integral
  const std::uint64_t whole = a.exponent < -1 ? 0 : rounded_shift(a.significand, 63 - a.exponent);
  const Extended magnitude(whole);
  return a.negative ? -magnitude : magnitude;
}

std::int64_t truncate_to_int64(Extended x) {
  constexpr std::int64_t out_of_range = std::numeric_limits<std::int64_t>::min();
  const Unpacked a = unpack(x);
  if (a.kind == Kind::zero) return 0;
  // 2^63 and beyond do not fit; -2^63 does, and is the out-of-range value itself.
  if (a.kind != Kind::finite || a.exponent >= 63) return out_of_range;
  if (a.exponent < 0) return 0;
  const std::uint64_t magnitude = a.significand >> (63 - a.exponent);
  return a.negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

std::int32_t truncate_to_int32(Extended x) {
  constexpr std::int32_t out_of_range = std::numeric_limits<std::int32_t>::min();
  const std::int64_t wide = truncate_to_int64(x);
  if (wide < out_of_range || wide > std::numeric_limits<std::int32_t>::max()) return out_of_range;
  return static_cast<std::int32_t>(wide);
}

std::uint32_t nearest_single_bits(Extended x) {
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

}  // namespace qv
