// Throughput of the two number conversions on the kinds of values the program meets.
#include <benchmark/benchmark.h>

#include <array>

#include "number/number_text.h"
#include "number/text_to_number.h"

namespace {

void number_text_of(benchmark::State& state, qv::Extended value) {
  for (auto _ : state) {
    // Marking the input as used on each pass stops the compiler from treating the captured value
    // as a constant and folding the conversion out of the loop.
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(qv::number_text(value));
  }
}

void integer_text_of(benchmark::State& state, qv::Extended value) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(qv::integer_text(value));
  }
}

void text_to_number_of(benchmark::State& state, const char* text) {
  // The text is built once, outside the timed loop, so only the parsing is measured.
  const qv::Text typed(text);
  for (auto _ : state) benchmark::DoNotOptimize(qv::text_to_number(typed));
}

// A pass of the factor search prints a few dozen small integers.
void integer_texts_of_a_result_line(benchmark::State& state) {
  // Six small signed integers, printed one after another in each pass; items are counted as six
  // per iteration.
  const std::array<qv::Extended, 6> coefficients = {1, -5, 6, -3, 1, -2};
  for (auto _ : state) {
    for (qv::Extended c : coefficients) benchmark::DoNotOptimize(qv::integer_text(c));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(coefficients.size()));
}

}  // namespace

BENCHMARK_CAPTURE(number_text_of, small_integer, qv::Extended(7));
BENCHMARK_CAPTURE(number_text_of, ten_digit_integer, qv::Extended(-2147483648LL));
// Two thirds, made by the software division, so the printer meets a fraction whose digits never
// end.
BENCHMARK_CAPTURE(number_text_of, fraction, qv::Extended(2) / 3);
BENCHMARK_CAPTURE(number_text_of, exponent_form, qv::text_to_number("1.2345e300"));
// Parsed once at registration; this magnitude is far below the smallest double but within the
// extended real's exponent range.
BENCHMARK_CAPTURE(number_text_of, tiny_exponent_form, qv::text_to_number("6.02e-4000"));
BENCHMARK_CAPTURE(integer_text_of, ten_digit_integer, qv::Extended(2147483647));
BENCHMARK(integer_texts_of_a_result_line);

BENCHMARK_CAPTURE(text_to_number_of, small_integer, "7");
BENCHMARK_CAPTURE(text_to_number_of, ten_digit_integer, "-2147483648");
BENCHMARK_CAPTURE(text_to_number_of, fraction, "123.456");
BENCHMARK_CAPTURE(text_to_number_of, exponent_form, "1.5e-300");
// A decimal exponent in the thousands, beyond double range, so the parse must stay in the extended
// real.
BENCHMARK_CAPTURE(text_to_number_of, large_exponent, "6.02E+4000");
// Thirty digits, more than the 64-bit significand can hold exactly, so the parse must round.
BENCHMARK_CAPTURE(text_to_number_of, long_digit_run, "123456789012345678901234567890");
BENCHMARK_CAPTURE(text_to_number_of, radix_literal, "&HFFFFFFFF&&");
