// The factor search against its goals: a few microseconds per trinomial, however big the
// coefficients, where the plain divisor scan needs seconds to minutes.
#include "app/factor_search.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "../tests/support/plain_scan.h"

namespace {

struct Trinomial {
  std::int32_t a, b, c;
};

// (p·x + q)(r·x - s) with p, q, r, s uniform in 1..32768, always the same set.
std::vector<Trinomial> random_products() {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<std::int64_t> factor(1, 32768);
  std::vector<Trinomial> set;
  set.reserve(10000);
  while (set.size() < 10000) {
    const std::int64_t p = factor(random), q = factor(random), r = factor(random), s = factor(random);
    set.push_back({static_cast<std::int32_t>(p * r), static_cast<std::int32_t>(q * r - p * s),
                   static_cast<std::int32_t>(-q * s)});
  }
  return set;
}

void per_trinomial_counters(benchmark::State& state, std::int64_t trinomials_per_iteration) {
  state.SetItemsProcessed(state.iterations() * trinomials_per_iteration);
  state.counters["time_per_trinomial"] = benchmark::Counter(
      static_cast<double>(trinomials_per_iteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TenThousandRandomProducts(benchmark::State& state) {
  const std::vector<Trinomial> set = random_products();
  for (auto _ : state) {
    for (const Trinomial& t : set) benchmark::DoNotOptimize(qv::find_factorisations(t.a, t.b, t.c));
  }
  per_trinomial_counters(state, static_cast<std::int64_t>(set.size()));
}
BENCHMARK(TenThousandRandomProducts)->Unit(benchmark::kMillisecond);

// The two trinomials that keep the plain scan busy longest: 12 s and about 20 minutes.
const Trinomial slowest[] = {{2147483647, 1, 2147483629}, {2147441940, 92681, -2147441940}};

void SlowestForThePlainScan(benchmark::State& state) {
  const Trinomial t = slowest[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(qv::find_factorisations(t.a, t.b, t.c));
  per_trinomial_counters(state, 1);
}
BENCHMARK(SlowestForThePlainScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// (88x + 105)(105x + 72): common divisor 3, then |a| = 3080 and |c| = 2520 for the scan.
constexpr Trinomial mid_sized{9240, 17361, 7560};

void PlainScanMidSized(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::reference::plain_scan(mid_sized.a, mid_sized.b, mid_sized.c));
  per_trinomial_counters(state, 1);
}
BENCHMARK(PlainScanMidSized)->Unit(benchmark::kMicrosecond);

void FastSearchMidSized(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::find_factorisations(mid_sized.a, mid_sized.b, mid_sized.c));
  per_trinomial_counters(state, 1);
}
BENCHMARK(FastSearchMidSized)->Unit(benchmark::kMicrosecond);

}  // namespace
