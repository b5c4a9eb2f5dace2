/*
 * Checks the seeded generator and the clock seconds that seed it, pinning exact state bit patterns
 * and draws. seed_random rounds its extended argument to single precision and keeps the float's
 * bits as the 32-bit state. Each random_between call first steps the state to state * 134775813 +
 * 1 and then scales its top 31 bits into the inclusive range. Helpers undo that step so a test can
 * start one step before a chosen state, and ReferenceGenerator repeats the integer arithmetic for
 * a long cross-check.
 */
#include "text/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "platform/system_clock.h"
#include "support/set_clock.h"

namespace qv {
namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

using test::SetClock;

// Eight uppercase hex digits, so state mismatches print as bit patterns.
std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return buffer;
}

// Puts the generator in an exact state through the single-precision seeding.
void set_state(std::uint32_t state) {
  // A float argument needs no rounding to single precision, so the state should equal these bits;
  // the assert reports the value in hex if it does not.
  seed_random(std::bit_cast<float>(state));
  ASSERT_EQ(random_state(), state) << hex(state);
}

// The state that one step turns into `next`: the multiplier is odd, so it has an inverse mod 2^32.
std::uint32_t state_before(std::uint32_t next) {
  std::uint32_t inverse = 134775813u;
  // Any odd a has a * a ≡ 1 mod 8, so the start value is right in 3 bits, and five rounds give 6,
  // 12, 24 and 48, covering all 32.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton: bits double each round
  // Undoes next = state * 134775813 + 1.
  return (next - 1u) * inverse;
}

// Integer model of one draw: low + floor((state >> 1) * n / 2^31), n = high - low + 1.
struct ReferenceGenerator {
  std::uint32_t state;
  std::int64_t draw(std::int64_t low, std::int64_t high) {
    if (high < low) std::swap(low, high);
    state = state * 134775813u + 1u;
    const std::uint64_t n = static_cast<std::uint64_t>(high - low + 1);
    // Example: for -10..10, n = 21 and state 0xFFFFFFFF gives (0x7FFFFFFF * 21) >> 31 = 20, so the
    // draw is 10; for the full int32 range, n = 2^32 and the product stays below 2^63.
    return low + static_cast<std::int64_t>((std::uint64_t{state >> 1} * n) >> 31);
  }
};

TEST(Random, UnseededStateIsAllOnesAndFirstDrawIsTen) {
  reset_random_state();
  EXPECT_EQ(random_state(), 0xFFFFFFFFu);
  EXPECT_EQ(random_between(-10, 10), 10);
}

TEST(Random, WorkedSequenceFromHalfPastNoon) {
  // 43200.5 needs only 17 significant bits, so it is exact in single precision.
  seed_random(43200.5L);
  EXPECT_EQ(hex(random_state()), "4728C080");
  const char* states[] = {"6B0DC281", "4B975086", "33A9AA9F", "CB42511C"};
  const std::int32_t draws[] = {-2, -4, -6, 6};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("draw " + std::to_string(i + 1));
    EXPECT_EQ(random_between(-10, 10), draws[i]);
    EXPECT_EQ(hex(random_state()), states[i]);
  }
}

TEST(Random, SeedZeroSequence) {
  seed_random(0);
  EXPECT_EQ(random_state(), 0u);
  for (std::int32_t expected : {-10, -10, 8, -6, -5, 4}) EXPECT_EQ(random_between(-10, 10), expected);
}

TEST(Random, SeedsAlikeWithinOneSinglePrecisionStep) {
  // Singles near 43200 are 2^-8 apart, so adding 0.001 stays under half a step and rounds back to
  // 43200.5.
  seed_random(43200.501L);
  EXPECT_EQ(hex(random_state()), "4728C080");
  seed_random(1.0L + 0x1p-25L);  // below half a single-precision step above 1: rounds to 1
  EXPECT_EQ(hex(random_state()), "3F800000");
  seed_random(1.0L + 0x1p-23L + 0x1p-24L);  // a tie between two singles goes to the even one
  EXPECT_EQ(hex(random_state()), "3F800002");
  seed_random(-2);
  EXPECT_EQ(hex(random_state()), "C0000000");
}

TEST(Random, SeedsBeyondTheSingleRangeBecomeInfinities) {
  struct Case {
    extended value;
    const char* state;
  };
  // The largest single is 2^128 - 2^104, so values below 2^128 - 2^103 round down to it, the
  // halfway point rounds to even, which is infinity, and 1e-50 is below every subnormal and
  // becomes +0.
  const Case cases[] = {
      {3.4028234663852886e38L, "7F7FFFFF"},          // the largest single
      {0x1p128L - 0x1p103L - 0x1p70L, "7F7FFFFF"},  // just under halfway to 2^128
      {0x1p128L - 0x1p103L, "7F800000"},            // halfway: ties to even overflow
      {1e4000L, "7F800000"},
      {-1e40L, "FF800000"},
      {std::numeric_limits<extended>::infinity(), "7F800000"},
      {1e-50L, "00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.value)));
    seed_random(c.value);
    EXPECT_EQ(hex(random_state()), c.state);
  }
  // Only NaN-ness is checked, since the payload bits are not pinned.
  seed_random(std::numeric_limits<extended>::quiet_NaN());
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(random_state())));
}

TEST(Random, BoundsInEitherOrderAndASingleValueRange) {
  seed_random(43200.5L);
  // Swapped bounds must give the same draws as the worked sequence from the same seed.
  for (std::int32_t expected : {-2, -4, -6, 6}) EXPECT_EQ(random_between(10, -10), expected);
  seed_random(0);
  // Seed 0 steps to state 1, whose top 31 bits are 0, so with n = 1 the offset is 0.
  EXPECT_EQ(random_between(3, 3), 3);
  EXPECT_EQ(random_state(), 1u);  // the step is taken all the same
}

TEST(Random, ExtremeFractionsReachBothEndsOfTheRange) {
  struct Case {
    std::int32_t low, high;
    std::uint32_t next_state;
    std::int32_t expected;
  };
  const Case cases[] = {
      // x has 31 bits, so across all 2^32 values only even offsets occur: the top is max - 1.
      {int32_min, int32_max, 0xFFFFFFFFu, int32_max - 1}, {int32_min, int32_max, 0x00000001u, int32_min},
      {int32_min, int32_max, 0x80000000u, 0},         {-10, 10, 0xFFFFFFFFu, 10},
      {-10, 10, 0x00000001u, -10},                    {int32_max - 1, int32_max, 0xFFFFFFFEu, int32_max},
      {int32_min, int32_min + 1, 0x7FFFFFFFu, int32_min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " at state " + hex(c.next_state));
    // Starting one step earlier makes the draw's own step land on next_state; for example,
    // 0x80000000 gives top bits 2^30, offset 2^31, and int32_min + 2^31 = 0.
    set_state(state_before(c.next_state));
    EXPECT_EQ(random_between(c.low, c.high), c.expected);
    EXPECT_EQ(random_state(), c.next_state);
  }
}

TEST(Random, DrawsMatchAnIntegerModelOverManyRanges) {
  std::mt19937 pick(77);
  std::uniform_int_distribution<std::int32_t> any(int32_min, int32_max);
  const std::int32_t fixed_ranges[][2] = {{int32_min, int32_max}, {int32_max, int32_min}, {-10, 10}, {0, 1}, {int32_min, 0}};
  seed_random(12345.678L);
  // The model starts from the same seeded state, so both sides walk the same state sequence.
  ReferenceGenerator reference{random_state()};
  for (int i = 0; i < 20000; ++i) {
    // The first 5000 draws cycle the fixed ranges, reversed ones included, and the rest take
    // bounds from mt19937 seeded with 77, so runs repeat exactly.
    const std::int32_t low = i < 5000 ? fixed_ranges[i % 5][0] : any(pick);
    const std::int32_t high = i < 5000 ? fixed_ranges[i % 5][1] : any(pick);
    SCOPED_TRACE("random_between(" + std::to_string(low) + ", " + std::to_string(high) + ") draw " + std::to_string(i));
    ASSERT_EQ(random_between(low, high), reference.draw(low, high));
  }
}

TEST(Clock, SecondsSinceMidnightWithMillisecondsAsTheFraction) {
  struct Case {
    TimeOfDay time;
    extended seconds;
  };
  const Case cases[] = {
      {{12, 0, 0, 500}, 43200.5L}, {{23, 59, 59, 999}, 86399.999L}, {{0, 0, 0, 0}, 0},
      {{0, 0, 0, 1}, 0.001L},      {{4, 33, 4, 0}, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time.hour) + ":" + std::to_string(c.time.minute) + ":" +
                 std::to_string(c.time.second) + "." + std::to_string(c.time.millisecond));
    // For example, 4:33:04.000 is 14400 + 1980 + 4 = 16384, and milliseconds become the fraction,
    // 500 giving .5.
    EXPECT_EQ(clock_seconds(SetClock(c.time)), c.seconds);
  }
}

TEST(Clock, SystemClockGivesATimeOfDay) {
  const SystemClock clock;
  const TimeOfDay now = clock.time_of_day();
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 59);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
  // The real clock allows only a range check.
  const extended seconds = clock_seconds(clock);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
}

}  // namespace
}  // namespace qv
