#pragma once
// 128-bit integers, only as far as the extended real, the factor search and the worked steps need
// them: the full product of two 64-bit integers, the division of a 128-bit integer by a 64-bit
// one, signed sums of products and the integer square root.
// The portable versions serve every compiler; where the compiler has a 128-bit type of its own,
// the same operations use it.
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>

namespace qv {

struct Uint128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr auto operator<=>(const Uint128&, const Uint128&) = default;
};

constexpr Uint128 operator+(Uint128 x, Uint128 y) {
  const std::uint64_t low = x.low + y.low;
  return {x.high + y.high + (low < x.low ? 1u : 0u), low};
}

constexpr Uint128 operator-(Uint128 x, Uint128 y) {
  return {x.high - y.high - (x.low < y.low ? 1u : 0u), x.low - y.low};
}

struct QuotientAndRemainder {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

namespace portable {

constexpr Uint128 full_product(std::uint64_t x, std::uint64_t y) {
  constexpr std::uint64_t half = 0xFFFFFFFFu;
  const std::uint64_t x_low = x & half, x_high = x >> 32, y_low = y & half, y_high = y >> 32;
  const std::uint64_t low_low = x_low * y_low, low_high = x_low * y_high;
  const std::uint64_t high_low = x_high * y_low, high_high = x_high * y_high;
  // Each term is below 2^32, so the middle sum cannot overflow.
  const std::uint64_t middle = (low_low >> 32) + (low_high & half) + (high_low & half);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & half)};
}

// The quotient must fit 64 bits: dividend.high < divisor. Long division in 32-bit digits with a
// normalised divisor, where each estimated digit is at most two too large.
constexpr QuotientAndRemainder divide(Uint128 dividend, std::uint64_t divisor) {
  constexpr std::uint64_t half = 0xFFFFFFFFu;
  const int shift = std::countl_zero(divisor);
  const std::uint64_t d = divisor << shift;
  const std::uint64_t top = shift == 0 ? dividend.high : (dividend.high << shift) | (dividend.low >> (64 - shift));
  const std::uint64_t rest = dividend.low << shift;
  const std::uint64_t d_high = d >> 32, d_low = d & half;
  const auto digit = [&](std::uint64_t partial, std::uint64_t next_digit) {
    std::uint64_t q = partial / d_high;
    std::uint64_t r = partial - q * d_high;
    while ((q >> 32) != 0 || q * d_low > ((r << 32) | next_digit)) {
      --q;
      r += d_high;
      if ((r >> 32) != 0) break;
    }
    return q;
  };
  const std::uint64_t q_high = digit(top, rest >> 32);
  const std::uint64_t partial = (top << 32) + (rest >> 32) - q_high * d;  // modulo 2^64: the true value is below d
  const std::uint64_t q_low = digit(partial, rest & half);
  const std::uint64_t remainder = (partial << 32) + (rest & half) - q_low * d;
  return {(q_high << 32) | q_low, remainder >> shift};
}

}  // namespace portable

#if defined(__SIZEOF_INT128__)

namespace native {
__extension__ using type = unsigned __int128;
constexpr type joined(Uint128 x) { return (type{x.high} << 64) | x.low; }
}  // namespace native

constexpr Uint128 full_product(std::uint64_t x, std::uint64_t y) {
  const native::type product = native::type{x} * y;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

constexpr QuotientAndRemainder divide(Uint128 dividend, std::uint64_t divisor) {
  const native::type joined = native::joined(dividend);
  return {static_cast<std::uint64_t>(joined / divisor), static_cast<std::uint64_t>(joined % divisor)};
}

#else

constexpr Uint128 full_product(std::uint64_t x, std::uint64_t y) { return portable::full_product(x, y); }
constexpr QuotientAndRemainder divide(Uint128 dividend, std::uint64_t divisor) {
  return portable::divide(dividend, divisor);
}

#endif

// A signed integer of up to 128 bits as sign and magnitude: b² - 4ac and its two terms, exact for
// 64-bit factors. Zero is never negative, so equal values compare equal.
struct WideSigned {
  bool negative = false;
  Uint128 magnitude;
  friend constexpr bool operator==(const WideSigned&, const WideSigned&) = default;
};

constexpr std::uint64_t magnitude_of(std::int64_t x) {
  return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
}

constexpr WideSigned wide_value(std::int64_t x) { return {x < 0, {0, magnitude_of(x)}}; }

// x·y exactly, for every pair of 64-bit values.
constexpr WideSigned wide_product(std::int64_t x, std::int64_t y) {
  const Uint128 size = full_product(magnitude_of(x), magnitude_of(y));
  return {size != Uint128{} && (x < 0) != (y < 0), size};
}

// x + y exactly; both magnitudes must be below 2^127.
constexpr WideSigned operator+(WideSigned x, WideSigned y) {
  if (x.negative == y.negative) return {x.negative, x.magnitude + y.magnitude};
  if (x.magnitude >= y.magnitude) {
    const Uint128 size = x.magnitude - y.magnitude;
    return {x.negative && size != Uint128{}, size};
  }
  return {y.negative, y.magnitude - x.magnitude};
}

constexpr WideSigned operator-(WideSigned x) { return {!x.negative && x.magnitude != Uint128{}, x.magnitude}; }
constexpr WideSigned operator-(WideSigned x, WideSigned y) { return x + -y; }

// The remainder of x divided by a divisor that is not 0: for any x, however large its high half.
constexpr std::uint64_t remainder_of(Uint128 x, std::uint64_t divisor) {
  return divide({x.high % divisor, x.low}, divisor).remainder;
}

// The largest k with k² <= d; d must be below 2^126. Exact on every platform: the
// floating-point root is only a first guess, one Newton step and the loops make it exact.
inline std::uint64_t square_root_floor(Uint128 d) {
  if (d == Uint128{}) return 0;
  auto k = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(d.high) * 0x1p64 + static_cast<double>(d.low)));
  if (k == 0) k = 1;
  if (d.high < k) k = (k + divide(d, k).quotient) / 2;  // both below 2^63: no overflow
  while (full_product(k, k) > d) --k;
  while (full_product(k + 1, k + 1) <= d) ++k;
  return k;
}

}  // namespace qv
