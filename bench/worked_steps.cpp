// The worked steps against their goal: at most 20 µs for a 31-bit trinomial, model and rendering,
// so that neither the page nor the batch waits on them.
#include "app/worked_steps.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/worked_steps_mathml.h"
#include "app/worked_steps_text.h"

namespace {

struct Trinomial {
  std::int32_t a, b, c;
};

// The longest steps: a 31-bit product that factors through every step, one whose Δ is a big
// non-square, and one with the most negative coefficients.
const Trinomial widest[] = {{2147441940, 92681, -2147441940}, {2147483647, -2147483647 - 1, -2147483647 - 1},
                            {-2147483647 - 1, 2147483647, 2147483647}};

// Any 32-bit coefficients, always the same set.
std::vector<Trinomial> random_trinomials() {
  std::mt19937_64 random(31);
  std::vector<Trinomial> set;
  while (set.size() < 1000) {
    const auto a = static_cast<std::int32_t>(random());
    if (a != 0) set.push_back({a, static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random())});
  }
  return set;
}

void StepsModel(benchmark::State& state) {
  const Trinomial t = widest[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qv::worked_steps(t.a, t.b, t.c));
}
BENCHMARK(StepsModel)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void StepsAsLines(benchmark::State& state) {
  const Trinomial t = widest[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qv::worked_steps_lines(qv::worked_steps(t.a, t.b, t.c), 80));
}
BENCHMARK(StepsAsLines)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void StepsAsMathml(benchmark::State& state) {
  const Trinomial t = widest[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qv::worked_steps_mathml(qv::worked_steps(t.a, t.b, t.c)));
}
BENCHMARK(StepsAsMathml)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A thousand random 32-bit trinomials, model, lines and markup each: the time per trinomial.
void ThousandRandomTrinomials(benchmark::State& state) {
  const std::vector<Trinomial> set = random_trinomials();
  for (auto _ : state) {
    for (const Trinomial& t : set) {
      const qv::WorkedSteps steps = qv::worked_steps(t.a, t.b, t.c);
      benchmark::DoNotOptimize(qv::worked_steps_lines(steps, 80));
      benchmark::DoNotOptimize(qv::worked_steps_mathml(steps));
    }
  }
  state.counters["time_per_trinomial"] = benchmark::Counter(
      static_cast<double>(set.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ThousandRandomTrinomials)->Unit(benchmark::kMillisecond);

}  // namespace
