#pragma once
// The process's one random generator and the clock that seeds it.
#include <cstdint>

#include "number/extended.h"

namespace qv {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The local time of day; the system clock in the program, a set time in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay time_of_day() const = 0;
};

// Milliseconds since midnight.
std::int64_t clock_milliseconds(const Clock& clock);
// Seconds since midnight with milliseconds as the fraction.
Extended clock_seconds(const Clock& clock);
// The seconds that clock_seconds gives for a reading of so many milliseconds.
Extended seconds_of_milliseconds(std::int64_t milliseconds);

// The generator state goes to all ones, as at start-up.
void reset_random_state();
std::uint32_t random_state();
void seed_random(Extended value);
// The state that seed_random(value) sets, without setting it.
std::uint32_t seeded_state(Extended value);
// One generator step; the result lies in low..high (either order), both ends included.
std::int32_t random_between(std::int32_t low, std::int32_t high);

}  // namespace qv
