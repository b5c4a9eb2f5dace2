#include "app/example_generator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/factor_search.h"

namespace qv {
namespace {

TimeOfDay at_millisecond(std::int64_t since_midnight) {
  const int ms = static_cast<int>(since_midnight);
  return {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

std::string clock_name(std::int64_t since_midnight) {
  const TimeOfDay t = at_millisecond(since_midnight);
  char name[32];
  std::snprintf(name, sizeof name, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  return name;
}

// Gives its readings in turn and then keeps the last one; counts how often it was read.
class ReadingsClock : public Clock {
 public:
  explicit ReadingsClock(std::vector<std::int64_t> readings) : readings_(std::move(readings)) {}
  TimeOfDay time_of_day() const override {
    const std::size_t index = reads_ < readings_.size() ? reads_ : readings_.size() - 1;
    ++reads_;
    return at_millisecond(readings_[index]);
  }
  std::size_t reads() const { return reads_; }

 private:
  std::vector<std::int64_t> readings_;
  mutable std::size_t reads_ = 0;
};

// Moves on by one millisecond at every reading.
class MovingClock : public Clock {
 public:
  explicit MovingClock(std::int64_t start) : now_(start) {}
  TimeOfDay time_of_day() const override { return at_millisecond(now_++ % 86400000); }

 private:
  mutable std::int64_t now_;
};

struct Coefficients {
  std::int32_t a, b, c;
};

std::string describe(const Coefficients& k) {
  return std::to_string(k.a) + ", " + std::to_string(k.b) + ", " + std::to_string(k.c);
}

Coefficients generated(const Clock& clock) {
  Coefficients k{0, 0, 0};
  generate_example(k.a, k.b, k.c, clock);
  return k;
}

// The generator written out independently: single-precision seed bits, the 32-bit congruential
// step, -10 + floor(21 · (state >> 1) / 2^31) in integers; zero draws skipped.
Coefficients independent_attempt(std::int64_t since_midnight) {
  // In double and then in single precision: a quotient by 1000 is never near enough to the middle
  // between two singles for the two roundings to differ from one.
  const double seconds = static_cast<double>(since_midnight) / 1000;
  std::uint32_t state = std::bit_cast<std::uint32_t>(static_cast<float>(seconds));
  auto draw = [&state] {
    std::int32_t value = 0;
    while (value == 0) {
      state = state * 134775813u + 1u;
      value = -10 + static_cast<std::int32_t>((21ull * (state >> 1)) >> 31);
    }
    return value;
  };
  const std::int32_t p = draw(), q = draw(), r = draw(), s = draw();
  return {r * p, r * q + s * p, s * q};
}

TEST(ExampleGenerator, SetClockGivesTheDocumentedDraws) {
  struct Case {
    std::int64_t since_midnight;
    Coefficients expected;
  };
  const Case cases[] = {
      // Draws -2, -4, -6, 6: p = -2, q = -4, r = -6, s = 6.
      {43200500, {12, 12, -24}},
      // Draws -2, -8, 0, 6, 1: the 0 is drawn again, so p = -2, q = -8, r = 6, s = 1.
      {43200000, {-12, -50, -8}},
      // Draws 0, 2, 0, -10, 5, 1: p = 2, q = -10, r = 5, s = 1.
      {43200010, {10, -48, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("clock " + clock_name(c.since_midnight));
    ReadingsClock clock({c.since_midnight});
    EXPECT_EQ(describe(generated(clock)), describe(c.expected));
    EXPECT_EQ(clock.reads(), 1u) << "a good first attempt reads the clock once";
  }
}

// What a clock moving on by one millisecond at every reading gives: the first attempt from the
// reading on whose b is not 0.
Coefficients moving_clock_example(std::int64_t reading) {
  Coefficients expected = independent_attempt(reading);
  while (expected.b == 0) expected = independent_attempt(++reading);
  return expected;
}

TEST(ExampleGenerator, MiddleCoefficientZeroReseedsFromTheClockAndRetries) {
  // 12:00:00.045 draws 6, -9, 2, 3: b = 2·(-9) + 3·(6) = 0.
  ASSERT_EQ(independent_attempt(43200045).b, 0);
  ReadingsClock clock({43200045, 43200500});
  EXPECT_EQ(describe(generated(clock)), describe({12, 12, -24}));
  EXPECT_EQ(clock.reads(), 2u) << "every attempt seeds afresh from the clock";
}

// A reading that would seed the state of the attempt before (up to .048 the seed is that of .045)
// is not waited out: the attempt takes the next millisecond whose state differs.
TEST(ExampleGenerator, ReadingWithTheSameStateStepsToTheNextState) {
  ASSERT_EQ(independent_attempt(43200048).b, 0);
  ReadingsClock clock({43200045, 43200046, 43200500});
  EXPECT_EQ(describe(generated(clock)), describe(moving_clock_example(43200045)));
  EXPECT_EQ(clock.reads(), 2u);
}

// Past midnight the clock reads less than before, and still moves on: its reading is taken.
TEST(ExampleGenerator, ClockPastMidnightIsFollowed) {
  ASSERT_EQ(independent_attempt(86399800).b, 0);
  ReadingsClock clock({86399800, 1});
  EXPECT_EQ(describe(generated(clock)), describe({-48, 4, 4}));
}

// A clock that does not move (faked in tests, in some sandboxes) gave an attempt with b = 0 at
// 1244 whole seconds of the day, 00:01:57 the first, and then drew it again forever. Now each
// gives what a moving clock would. The test harness's time-out catches a hang.
TEST(ExampleGenerator, FrozenClockGivesWhatAMovingClockWould) {
  int zero_first_attempts = 0;
  for (std::int64_t second = 0; second < 86400; ++second) {
    const std::int64_t reading = second * 1000;
    SCOPED_TRACE("clock frozen at " + clock_name(reading));
    if (independent_attempt(reading).b == 0) ++zero_first_attempts;
    ReadingsClock frozen({reading});
    ASSERT_EQ(describe(generated(frozen)), describe(moving_clock_example(reading)));
  }
  EXPECT_EQ(zero_first_attempts, 1244);
}

TEST(ExampleGenerator, SameReadingSameTrinomial) {
  ReadingsClock first({61234567});
  ReadingsClock second({61234567});
  EXPECT_EQ(describe(generated(first)), describe(generated(second)));
}

TEST(ExampleGenerator, OverTheDayAlwaysNonZeroAndAlwaysFactors) {
  // Start times spread over the whole day, in every single-precision step size of the seed.
  for (std::int64_t start = 0; start < 86400000; start += 86400000 / 3000 + 7) {
    SCOPED_TRACE("clock starting at " + clock_name(start));
    const Coefficients expected = moving_clock_example(start);
    MovingClock clock(start);
    const Coefficients k = generated(clock);
    ASSERT_EQ(describe(k), describe(expected));
    ASSERT_TRUE(k.a != 0 && k.b != 0 && k.c != 0) << describe(k);
    ASSERT_TRUE(k.a >= -100 && k.a <= 100 && k.b >= -200 && k.b <= 200 && k.c >= -100 && k.c <= 100) << describe(k);
    const std::size_t lines = find_factorisations(k.a, k.b, k.c).lines.size();
    ASSERT_TRUE(lines == 1 || lines == 2) << describe(k) << " gave " << lines << " lines";
  }
}

}  // namespace
}  // namespace qv
