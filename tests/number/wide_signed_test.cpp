// The signed 128-bit sums and products, the integer square root and the decimal text of a 128-bit
// magnitude, against the compiler's own 128-bit type.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "number/decimal_integer.h"
#include "number/wide_integer.h"

namespace qv {
namespace {

// The compiler's 128-bit types, against which every result is checked; __extension__ keeps
// pedantic builds from warning about them.
__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

// Widens before shifting, since shifting a 64-bit word by 64 is undefined; {1, 0} gives 2^64.
uint128 joined(Uint128 x) { return (uint128{x.high} << 64) | x.low; }
// Negates the widened magnitude; the largest one tested, 2^126, still fits.
int128 value_of(const WideSigned& x) { return x.negative ? -static_cast<int128>(joined(x.magnitude)) : static_cast<int128>(joined(x.magnitude)); }

// Digits are prepended least significant first; do-while makes zero give "0".
std::string decimal_of(uint128 x) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
    x /= 10;
  } while (x != 0);
  return digits;
}

constexpr std::int64_t lowest = INT64_MIN, highest = INT64_MAX;

TEST(WideSigned, WorkedValues) {
  static_assert(wide_product(-3, 4) == WideSigned{true, {0, 12}});
  static_assert(wide_product(0, -4) == WideSigned{});  // zero is never negative
  static_assert(wide_value(5) - wide_value(5) == WideSigned{});
  static_assert(wide_value(-5) + wide_value(3) == WideSigned{true, {0, 2}});
  // (-2^63)^2 = 2^126: high word 2^62, low word 0.
  static_assert(wide_product(lowest, lowest) == WideSigned{false, {std::uint64_t{1} << 62, 0}});
  // 3·2^64 + 7, and 2^64 is a multiple of 4, so the remainder is 7 mod 4 = 3.
  static_assert(remainder_of({3, 7}, 4) == 3);
  EXPECT_EQ(square_root_floor({0, 0}), 0u);
  EXPECT_EQ(square_root_floor({0, 15}), 3u);
  EXPECT_EQ(square_root_floor({0, 16}), 4u);
  // {1, 0} is 2^64, whose root is 2^32.
  EXPECT_EQ(square_root_floor({1, 0}), std::uint64_t{1} << 32);
  // The largest radicand allowed, just below 2^126.
  EXPECT_EQ(square_root_floor({(std::uint64_t{1} << 62) - 1, ~std::uint64_t{0}}), (std::uint64_t{1} << 63) - 1);
  std::string text;
  // Magnitude {1, 0} is 2^64, printed with its sign.
  append_decimal(text, WideSigned{true, {1, 0}});
  EXPECT_EQ(text, "-18446744073709551616");
}

TEST(WideSigned, MatchesTheCompilersOwnType) {
  std::mt19937_64 random(64);
  for (int i = 0; i < 200000; ++i) {
    // Shifting right by 1 to 63 spreads magnitudes over every size and keeps them below 2^63; the
    // sign flips on each i.
    const auto x = static_cast<std::int64_t>(random() >> (1 + i % 63)) * (i % 2 ? 1 : -1);
    // The shift follows i / 63, so x and y sizes pair differently; every third y is negative.
    const auto y = static_cast<std::int64_t>(random() >> (1 + (i / 63) % 63)) * (i % 3 ? 1 : -1);
    const int128 product = static_cast<int128>(x) * y;
    ASSERT_EQ(value_of(wide_product(x, y)), product) << x << " " << y;
    const WideSigned sum = wide_product(x, y) + wide_value(y);
    const WideSigned difference = wide_product(x, y) - wide_product(y, 4);
    ASSERT_EQ(value_of(sum), product + y);
    ASSERT_EQ(value_of(difference), product - static_cast<int128>(y) * 4);
    ASSERT_EQ(sum.negative, product + y < 0);

    // The high word is shifted right by at least 2, keeping d below 2^126.
    const Uint128 d{random() >> (2 + i % 62), random()};
    const std::uint64_t root = square_root_floor(d);
    const uint128 r = root;
    // r < 2^63, so (r + 1)^2 cannot overflow 128 bits.
    ASSERT_TRUE(r * r <= joined(d) && (r + 1) * (r + 1) > joined(d)) << d.high << ":" << d.low;
    // Setting the low bit makes the divisor odd, hence never zero.
    const std::uint64_t divisor = (random() >> (i % 64)) | 1;
    ASSERT_EQ(remainder_of(d, divisor), static_cast<std::uint64_t>(joined(d) % divisor));

    std::string text;
    append_decimal(text, d);
    ASSERT_EQ(text, decimal_of(joined(d)));
  }
  // (-2^63)^2 - 4·(-2^63) = 2^126 + 2^65, the largest sum here.
  for (const std::int64_t extreme : {lowest, highest, std::int64_t{-1}}) {
    ASSERT_EQ(value_of(wide_product(extreme, extreme) - wide_product(extreme, 4)),
              static_cast<int128>(extreme) * extreme - static_cast<int128>(extreme) * 4);
  }
}

}  // namespace
}  // namespace qv
