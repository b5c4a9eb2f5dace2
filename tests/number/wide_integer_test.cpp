// The 128-bit helpers: the portable versions, which every compiler builds, against worked values and
// against the versions in use (the compiler's own 128-bit type where it has one).
#include "number/wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace qv {
namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

TEST(WideInteger, WorkedProductsAndQuotients) {
  static_assert(portable::full_product(all_ones, all_ones) == Uint128{all_ones - 1, 1});
  static_assert(portable::full_product(1u << 31, 1u << 31) == Uint128{0, 1ull << 62});
  static_assert(portable::full_product(0x100000000u, 0x100000000u) == Uint128{1, 0});
  static_assert(portable::divide({all_ones - 1, all_ones}, all_ones).quotient == all_ones);
  static_assert(portable::divide({all_ones - 1, all_ones}, all_ones).remainder == all_ones - 1);
  static_assert(portable::divide({0, 100}, 7).quotient == 14 && portable::divide({0, 100}, 7).remainder == 2);
  static_assert(portable::divide({1, 0}, 3).quotient == 0x5555555555555555u);
  static_assert(Uint128{0, all_ones} + Uint128{0, 1} == Uint128{1, 0});
  static_assert(Uint128{1, 0} - Uint128{0, 1} == Uint128{0, all_ones});
  static_assert(Uint128{1, 0} > Uint128{0, all_ones});
  EXPECT_EQ(full_product(all_ones, 3), (Uint128{2, all_ones - 2}));
}

// Divisors of every length, with dividends just below the quotient's limit.
TEST(WideInteger, PortableVersionsMatchTheOnesInUse) {
  std::mt19937_64 random(128);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t x = random() >> (i % 64), y = random() >> ((i / 64) % 64);
    ASSERT_EQ(portable::full_product(x, y), full_product(x, y)) << x << " x " << y;
    const std::uint64_t divisor = y == 0 ? 1 : y;
    const Uint128 dividend{i % 3 == 0 ? divisor - 1 : random() % divisor, random()};
    const QuotientAndRemainder expected = divide(dividend, divisor);
    const QuotientAndRemainder found = portable::divide(dividend, divisor);
    ASSERT_EQ(found.quotient, expected.quotient) << dividend.high << ":" << dividend.low << " / " << divisor;
    ASSERT_EQ(found.remainder, expected.remainder) << dividend.high << ":" << dividend.low << " / " << divisor;
    // The quotient and remainder give the dividend back.
    ASSERT_EQ(full_product(found.quotient, divisor) + (Uint128{0, found.remainder}), dividend);
  }
}

}  // namespace
}  // namespace qv
