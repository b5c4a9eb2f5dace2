#include "app/example_generator.h"

namespace qv {

namespace {

std::int32_t non_zero_draw() {
  std::int32_t value = random_between(-10, 10);
  while (value == 0) value = random_between(-10, 10);
  return value;
}

}  // namespace

void generate_example(std::int32_t& a, std::int32_t& b, std::int32_t& c, const Clock& clock) {
  for (;;) {
    // Every attempt starts from a fresh clock seed, never from the previous attempt's sequence.
    seed_random(clock_seconds(clock));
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
