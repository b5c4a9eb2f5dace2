// The software extended real's operations, and where long double is the x87 type the unit's own,
// on operands that stay normal (the program's usual case).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/extended.h"

namespace {

// 1024 normal operands around 1, so that long chains neither overflow nor underflow.
std::vector<qv::Extended> operands() {
  std::vector<qv::Extended> values;
  std::uint64_t state = 88172645463325252u;
  for (int i = 0; i < 1024; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    values.push_back(qv::Extended::from_fields(static_cast<std::uint16_t>(0x3FFF - (i % 2)), state | qv::Extended::integer_bit));
  }
  return values;
}

template <typename Operation>
void each_pair(benchmark::State& state, Operation operation) {
  const std::vector<qv::Extended> values = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) benchmark::DoNotOptimize(operation(values[i], values[i + 1]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() - 1));
}

void Multiply(benchmark::State& state) { each_pair(state, [](qv::Extended x, qv::Extended y) { return x * y; }); }
void Divide(benchmark::State& state) { each_pair(state, [](qv::Extended x, qv::Extended y) { return x / y; }); }
void RoundToIntegral(benchmark::State& state) {
  each_pair(state, [](qv::Extended x, qv::Extended) { return qv::round_to_integral(x); });
}
BENCHMARK(Multiply);
BENCHMARK(Divide);
BENCHMARK(RoundToIntegral);

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
std::vector<long double> native_operands() {
  std::vector<long double> values;
  for (qv::Extended x : operands()) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    const std::uint16_t sign_and_exponent = x.sign_and_exponent();
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + 8, &sign_and_exponent, sizeof sign_and_exponent);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    values.push_back(value);
  }
  return values;
}

template <typename Operation>
void each_native_pair(benchmark::State& state, Operation operation) {
  const std::vector<long double> values = native_operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i) benchmark::DoNotOptimize(operation(values[i], values[i + 1]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size() - 1));
}

void NativeX87Multiply(benchmark::State& state) { each_native_pair(state, [](long double x, long double y) { return x * y; }); }
void NativeX87Divide(benchmark::State& state) { each_native_pair(state, [](long double x, long double y) { return x / y; }); }
BENCHMARK(NativeX87Multiply);
BENCHMARK(NativeX87Divide);
#endif

}  // namespace
