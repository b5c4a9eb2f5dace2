#include "text/random.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace qv {

namespace {

constexpr std::uint32_t all_ones = 0xFFFFFFFFu;
constexpr std::uint32_t multiplier = 134775813u;  // 08088405 hex

std::uint32_t generator_state = all_ones;

// x87 stores past the single range as infinity (overflow masked); said here in plain code.
float nearest_single(extended value) {
  constexpr extended overflow_threshold = 0x1p128L - 0x1p103L;  // halfway past the largest float
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= overflow_threshold) return std::numeric_limits<float>::infinity();
  if (value <= -overflow_threshold) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// One generator step; returns the fraction (state >> 1) x 2^-31, so 0 <= x < 1.
extended next_fraction() {
  generator_state = generator_state * multiplier + 1u;
  return static_cast<extended>(generator_state >> 1) * 0x1p-31L;
}

}  // namespace

extended clock_seconds(const Clock& clock) {
  const TimeOfDay time = clock.time_of_day();
  // Wide arithmetic so that a strange clock reading cannot overflow.
  const std::int64_t milliseconds = std::int64_t{time.hour} * 3600000 + std::int64_t{time.minute} * 60000 +
                                    std::int64_t{time.second} * 1000 + time.millisecond;
  return static_cast<extended>(milliseconds) / 1000;
}

void reset_random_state() { generator_state = all_ones; }

std::uint32_t random_state() { return generator_state; }

void seed_random(extended value) { generator_state = std::bit_cast<std::uint32_t>(nearest_single(value)); }

std::int32_t random_between(std::int32_t low, std::int32_t high) {
  if (!(high > low)) std::swap(low, high);
  // Up to 2^32 values: the count needs 64 bits.
  const std::uint64_t count = static_cast<std::uint64_t>(std::int64_t{high} - std::int64_t{low} + 1);
  // x has 31 bits and count at most 33, so the product and its floor are exact, and below count.
  const extended offset = std::floor(next_fraction() * static_cast<extended>(count));
  return static_cast<std::int32_t>(std::int64_t{low} + static_cast<std::int64_t>(offset));
}

}  // namespace qv
