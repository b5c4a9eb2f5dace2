#include "number/random.h"

#include <cstdint>
#include <utility>

namespace qv {

namespace {

constexpr std::uint32_t all_ones = 0xFFFFFFFFu;
constexpr std::uint32_t multiplier = 134775813u;  // 08088405 hex

std::uint32_t generator_state = all_ones;

constexpr Extended two_to_minus_31 = Extended::from_fields(Extended::exponent_bias - 31, Extended::integer_bit);

// One generator step; returns the fraction (state >> 1) x 2^-31, so 0 <= x < 1.
Extended next_fraction() {
  generator_state = generator_state * multiplier + 1u;
  return Extended(generator_state >> 1) * two_to_minus_31;
}

}  // namespace

std::int64_t clock_milliseconds(const Clock& clock) {
  const TimeOfDay time = clock.time_of_day();
  // Wide arithmetic so that a strange clock reading cannot overflow.
  return std::int64_t{time.hour} * 3600000 + std::int64_t{time.minute} * 60000 + std::int64_t{time.second} * 1000 +
         time.millisecond;
}

Extended seconds_of_milliseconds(std::int64_t milliseconds) { return Extended(milliseconds) / 1000; }

Extended clock_seconds(const Clock& clock) { return seconds_of_milliseconds(clock_milliseconds(clock)); }

void reset_random_state() { generator_state = all_ones; }

std::uint32_t random_state() { return generator_state; }

void seed_random(Extended value) { generator_state = seeded_state(value); }

std::uint32_t seeded_state(Extended value) { return nearest_single_bits(value); }

std::int32_t random_between(std::int32_t low, std::int32_t high) {
  if (!(high > low)) std::swap(low, high);
  // Up to 2^32 values: the count needs 64 bits.
  const std::uint64_t count = static_cast<std::uint64_t>(std::int64_t{high} - std::int64_t{low} + 1);
  // x has 31 bits and count at most 33, so the product is exact and below count, and its
  // truncation is its floor.
  const std::int64_t offset = truncate_to_int64(next_fraction() * count);
  return static_cast<std::int32_t>(std::int64_t{low} + offset);
}

}  // namespace qv
