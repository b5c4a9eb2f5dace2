// The software extended real's operations, and where long double is the x87 type the unit's own,
// on operands that stay normal (the program's usual case).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "support/x87_reference.h"
#include "number/extended.h"

namespace {

// 1024 normal operands around 1, so that long chains neither overflow nor underflow.
std::vector<qv::Extended> operands() {
  std::vector<qv::Extended> values;
  // Fixed nonzero seed for an xorshift generator, so every run and every benchmark gets the same
  // 1024 operands; a zero state would stay zero and give a constant significand.
  std::uint64_t state = 88172645463325252u;
  for (int i = 0; i < 1024; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Sign bit clear and the exponent field alternating between 0x3FFF and 0x3FFE, so values lie
    // in [1, 2) and [0.5, 1) in turn; setting the integer bit keeps each one normal.
    values.push_back(qv::Extended::from_fields(static_cast<std::uint16_t>(0x3FFF - (i % 2)), state | qv::Extended::integer_bit));
  }
  return values;
}

template <typename Value, typename Operation>
void each_pair(benchmark::State& state, const std::vector<Value>& values, Operation operation) {
  for (auto _ : state) {
    // Adjacent pairs only: 1024 values give 1023 operations a pass, and writing the bound as i + 1
    // < size keeps the loop empty rather than wrapping when there are no values.
    for (std::size_t i = 0; i + 1 < values.size(); ++i) benchmark::DoNotOptimize(operation(values[i], values[i + 1]));
  }
  // Items are counted as 1023 per iteration, matching the inner loop.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() - 1));
}

void Multiply(benchmark::State& state) { each_pair(state, operands(), [](qv::Extended x, qv::Extended y) { return x * y; }); }
void Divide(benchmark::State& state) { each_pair(state, operands(), [](qv::Extended x, qv::Extended y) { return x / y; }); }
void RoundToIntegral(benchmark::State& state) {
  // The second operand is ignored, so each of the first 1023 values is rounded once per pass.
  each_pair(state, operands(), [](qv::Extended x, qv::Extended) { return qv::round_to_integral(x); });
}
BENCHMARK(Multiply);
BENCHMARK(Divide);
BENCHMARK(RoundToIntegral);

#ifdef QV_X87_LONG_DOUBLE
std::vector<long double> native_operands() {
  std::vector<long double> values;
  // Built from operands(), so the native benchmarks work on the same 1024 values as the software
  // ones.
  for (qv::Extended x : operands()) values.push_back(qv::x87::native(x));
  return values;
}

void NativeX87Multiply(benchmark::State& state) {
  each_pair(state, native_operands(), [](long double x, long double y) { return x * y; });
}
void NativeX87Divide(benchmark::State& state) {
  each_pair(state, native_operands(), [](long double x, long double y) { return x / y; });
}
BENCHMARK(NativeX87Multiply);
BENCHMARK(NativeX87Divide);
#endif

}  // namespace
