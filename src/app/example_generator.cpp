#include "app/example_generator.h"

namespace qv {

namespace {

std::int32_t non_zero_draw() {
  std::int32_t value = random_between(-10, 10);
  while (value == 0) value = random_between(-10, 10);
  return value;
}

std::uint32_t state_at(std::int64_t milliseconds) { return seeded_state(seconds_of_milliseconds(milliseconds)); }

constexpr std::int64_t half_a_day = 12 * 3600000;

}  // namespace

void generate_example(std::int32_t& a, std::int32_t& b, std::int32_t& c, const Clock& clock) {
  bool first_attempt = true;
  std::int64_t reading = 0;  // the last attempt's clock reading, in milliseconds
  std::uint32_t state = 0;   // and the generator state it seeded
  for (;;) {
    // Every attempt starts from a fresh clock seed, never from the previous attempt's sequence.
    const std::int64_t now = clock_milliseconds(clock);
    const std::uint32_t state_now = state_at(now);
    // A clock far behind the last reading has passed midnight; one a little behind is behind the
    // steps below, or was set back.
    const bool moved_on = now > reading || now < reading - half_a_day;
    if (first_attempt || (moved_on && state_now != state)) {
      reading = now;
      state = state_now;
    } else {
      // The clock has not moved on far enough to seed anew (a frozen clock never will): the
      // attempt takes the next millisecond whose state differs, as a clock moving on would give,
      // instead of drawing the same failed trinomial again while it waits.
      const std::uint32_t failed = state;
      while (state == failed) state = state_at(++reading);
    }
    first_attempt = false;
    seed_random(seconds_of_milliseconds(reading));
    const std::int32_t p = non_zero_draw();
    const std::int32_t q = non_zero_draw();
    const std::int32_t r = non_zero_draw();
    const std::int32_t s = non_zero_draw();
    a = r * p;
    b = r * q + s * p;
    c = s * q;
    if (a != 0 && b != 0 && c != 0) return;
  }
}

}  // namespace qv
