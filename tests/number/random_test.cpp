/*
 * Tests the seeded generator. seed_random rounds an extended value to single precision and keeps
 * that single's bit pattern as the 32-bit state. Each random_between call first steps the state as
 * state·134775813 + 1 mod 2^32, then maps the top 31 bits onto the inclusive range. The
 * generator's state is read through random_state() with no argument, so it carries over between
 * calls; each test seeds, resets or sets it before drawing. ReferenceGenerator repeats the same
 * arithmetic in plain integers. The clock tests check that clock_seconds turns a time of day into
 * seconds since midnight.
 */
#include "number/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "platform/system_clock.h"
#include "support/extended_values.h"
#include "support/set_clock.h"

namespace qv {
namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

using test::decimal;
using test::SetClock;
using test::times_power_of_two;

// Eight upper-case, zero-padded hex digits, so states compare as fixed strings.
std::string hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return buffer;
}

// Puts the generator in an exact state through the single-precision seeding.
void set_state(std::uint32_t state) {
  // from_single_bits gives a value whose single rounding is the pattern itself, so the state
  // should equal those bits exactly.
  seed_random(test::from_single_bits(state));
  ASSERT_EQ(random_state(), state) << hex(state);
}

// The state that one step turns into `next`: the multiplier is odd, so it has an inverse mod 2^32.
std::uint32_t state_before(std::uint32_t next) {
  // An odd a already satisfies a·a ≡ 1 mod 8, so this start is right to 3 bits. Five Newton rounds
  // give 6, 12, 24, 48 and 96 bits, more than the 32 needed.
  std::uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;  // Newton: bits double each round
  // Undoes next = s·a + 1, giving s = (next − 1)·a⁻¹ mod 2^32.
  return (next - 1u) * inverse;
}

// Integer model of one draw: low + floor((state >> 1) * n / 2^31), n = high - low + 1.
struct ReferenceGenerator {
  std::uint32_t state;
  // Reversed bounds are swapped first; the state still advances once per draw.
  std::int64_t draw(std::int64_t low, std::int64_t high) {
    if (high < low) std::swap(low, high);
    state = state * 134775813u + 1u;
    // n reaches 2^32 for the full 32-bit range, so it needs 64 bits.
    const std::uint64_t n = static_cast<std::uint64_t>(high - low + 1);
    // state >> 1 is below 2^31, and times n ≤ 2^32 it stays below 2^63. Shifting right by 31 gives
    // an offset in [0, n). With state 0xFFFFFFFF and -10..10: (2^31−1)·21 >> 31 = 20, so the draw
    // is -10 + 20 = 10.
    return low + static_cast<std::int64_t>((std::uint64_t{state >> 1} * n) >> 31);
  }
};

TEST(Random, UnseededStateIsAllOnesAndFirstDrawIsTen) {
  reset_random_state();
  EXPECT_EQ(random_state(), 0xFFFFFFFFu);
  EXPECT_EQ(random_between(-10, 10), 10);
}

// 43200.5 seconds is 12:00:00.500, the value clock_seconds gives at that time.
TEST(Random, WorkedSequenceFromHalfPastNoon) {
  seed_random(decimal("43200.5"));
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
  // A zero seed gives a zero state, so the first step yields 1.
  EXPECT_EQ(random_state(), 0u);
  for (std::int32_t expected : {-10, -10, 8, -6, -5, 4}) EXPECT_EQ(random_between(-10, 10), expected);
}

// Near 43200 single precision steps by 2^-8 ≈ 0.0039, so 43200.501 rounds to the same single as
// 43200.5. At 1 the step is 2^-23: adding 2^-25 is under half a step, and adding 1.5 steps is a
// tie that goes to the even neighbour.
TEST(Random, SeedsAlikeWithinOneSinglePrecisionStep) {
  seed_random(decimal("43200.501"));
  EXPECT_EQ(hex(random_state()), "4728C080");
  seed_random(times_power_of_two((1u << 25) + 1, -25));  // below half a single-precision step above 1: rounds to 1
  EXPECT_EQ(hex(random_state()), "3F800000");
  seed_random(times_power_of_two((1u << 24) + 3, -24));  // a tie between two singles goes to the even one
  EXPECT_EQ(hex(random_state()), "3F800002");
  seed_random(-2);
  EXPECT_EQ(hex(random_state()), "C0000000");
}

TEST(Random, SeedsBeyondTheSingleRangeBecomeInfinities) {
  struct Case {
    Extended value;
    const char* state;
  };
  const Case cases[] = {
      {times_power_of_two(0xFFFFFF, 104), "7F7FFFFF"},                          // the largest single
      {times_power_of_two((1ull << 58) - (1ull << 33) - 1, 70), "7F7FFFFF"},  // 2^128 - 2^103 - 2^70: just under halfway to 2^128
      {times_power_of_two((1u << 25) - 1, 103), "7F800000"},                  // 2^128 - 2^103, halfway: ties to even overflow
      {decimal("1e4000"), "7F800000"},
      {decimal("-1e40"), "FF800000"},
      {test::infinity, "7F800000"},
      {decimal("1e-50"), "00000000"},
      {-decimal("1e-50"), "80000000"},
      {times_power_of_two(3, -150), "00000002"},                              // a subnormal single, rounded to even
      {times_power_of_two(1, -150), "00000000"},                              // half the smallest subnormal: ties to even zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fields_text(c.value));
    seed_random(c.value);
    EXPECT_EQ(hex(random_state()), c.state);
  }
  // Only NaN-ness is checked, not which NaN bits the state keeps.
  seed_random(test::quiet_nan);
  EXPECT_TRUE(std::isnan(std::bit_cast<float>(random_state())));
}

// Swapped bounds give the same sequence as the worked one.
TEST(Random, BoundsInEitherOrderAndASingleValueRange) {
  seed_random(decimal("43200.5"));
  for (std::int32_t expected : {-2, -4, -6, 6}) EXPECT_EQ(random_between(10, -10), expected);
  seed_random(0);
  // With low equal to high, n is 1 and the offset is always 0, but the step 0·a + 1 = 1 still
  // happens.
  EXPECT_EQ(random_between(3, 3), 3);
  EXPECT_EQ(random_state(), 1u);  // the step is taken all the same
}

// state_before lets each case land on exactly the chosen state after the step.
TEST(Random, ExtremeFractionsReachBothEndsOfTheRange) {
  struct Case {
    std::int32_t low, high;
    std::uint32_t next_state;
    std::int32_t expected;
  };
  // For the full range the offset is 2·(state >> 1). At 0x80000000 that is 2^31, and int32_min +
  // 2^31 = 0.
  const Case cases[] = {
      // x has 31 bits, so across all 2^32 values only even offsets occur: the top is max - 1.
      {int32_min, int32_max, 0xFFFFFFFFu, int32_max - 1}, {int32_min, int32_max, 0x00000001u, int32_min},
      {int32_min, int32_max, 0x80000000u, 0},         {-10, 10, 0xFFFFFFFFu, 10},
      {-10, 10, 0x00000001u, -10},                    {int32_max - 1, int32_max, 0xFFFFFFFEu, int32_max},
      {int32_min, int32_min + 1, 0x7FFFFFFFu, int32_min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " at state " + hex(c.next_state));
    set_state(state_before(c.next_state));
    EXPECT_EQ(random_between(c.low, c.high), c.expected);
    EXPECT_EQ(random_state(), c.next_state);
  }
}

// The first 5000 draws cycle through fixed ranges, including a reversed one and the full range.
// Later draws use random bounds in either order.
TEST(Random, DrawsMatchAnIntegerModelOverManyRanges) {
  std::mt19937 pick(77);
  std::uniform_int_distribution<std::int32_t> any(int32_min, int32_max);
  const std::int32_t fixed_ranges[][2] = {{int32_min, int32_max}, {int32_max, int32_min}, {-10, 10}, {0, 1}, {int32_min, 0}};
  seed_random(decimal("12345.678"));
  // The model starts from the generator's own seeded state, so both walk the same states.
  ReferenceGenerator reference{random_state()};
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t low = i < 5000 ? fixed_ranges[i % 5][0] : any(pick);
    const std::int32_t high = i < 5000 ? fixed_ranges[i % 5][1] : any(pick);
    SCOPED_TRACE("random_between(" + std::to_string(low) + ", " + std::to_string(high) + ") draw " + std::to_string(i));
    // ASSERT stops at the first mismatch, because every later state would differ as well.
    ASSERT_EQ(random_between(low, high), reference.draw(low, high));
  }
}

// hour·3600 + minute·60 + second + millisecond/1000. For example 4:33:04 gives 14400 + 1980 + 4 =
// 16384.
TEST(Clock, SecondsSinceMidnightWithMillisecondsAsTheFraction) {
  struct Case {
    TimeOfDay time;
    Extended seconds;
  };
  const Case cases[] = {
      {{12, 0, 0, 500}, decimal("43200.5")}, {{23, 59, 59, 999}, decimal("86399.999")}, {{0, 0, 0, 0}, 0},
      {{0, 0, 0, 1}, decimal("0.001")},      {{4, 33, 4, 0}, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time.hour) + ":" + std::to_string(c.time.minute) + ":" +
                 std::to_string(c.time.second) + "." + std::to_string(c.time.millisecond));
    // SetClock supplies the fixed time of day, so the result does not depend on when the test
    // runs.
    EXPECT_EQ(clock_seconds(SetClock(c.time)), c.seconds);
  }
}

// The real time is unknown, so only the field ranges are checked, and the seconds must stay below
// one day, 86400.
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
  const Extended seconds = clock_seconds(clock);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
}

}  // namespace
}  // namespace qv
