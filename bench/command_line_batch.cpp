// The command line's batch, `quintoravela -`, inside the process: the mixed lines of
// bench/batch_lines.py (products of linear factors and random 32-bit triples) read from memory,
// every result line made and handed to an output that keeps nothing. The figure is trinomials
// per second of CPU; bench/batch_cpu.py sets the real program beside today's on a million lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "platform/system_clock.h"
#include "process/start_up.h"
#include "support/memory_input.h"

namespace {

constexpr int batch_line_count = 100000;

// The generator's lines, made once.
const std::string& batch_lines() {
  static const std::string lines = [] {
    const std::string command =
        "python3 '" QV_SOURCE_DIR "/bench/batch_lines.py' --lines " + std::to_string(batch_line_count);
    std::string text;
    if (FILE* generator = popen(command.c_str(), "r")) {
      char piece[1 << 16];
      for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, generator)) != 0;) text.append(piece, got);
      pclose(generator);
    }
    return text;
  }();
  return lines;
}

// Standard output to /dev/null: every byte counted, none kept.
class DiscardingStream : public qv::OutputStream {
 public:
  void write(std::string_view utf8) override { bytes += utf8.size(); }
  void set_colour(std::int32_t) override {}
  void default_colour() override {}
  void flush() override {}
  std::optional<qv::StreamFailure> failure() const override { return std::nullopt; }
  std::size_t bytes = 0;
};

void MixedLinesBatch(benchmark::State& state) {
  qv::prepare_run_time();
  const std::string& lines = batch_lines();
  if (lines.empty()) {
    state.SkipWithError("bench/batch_lines.py gave no lines (is python3 there?)");
    return;
  }
  const qv::SystemClock clock;
  for (auto _ : state) {
    qv::test::MemoryInput input(lines);
    DiscardingStream output;
    DiscardingStream error;
    benchmark::DoNotOptimize(qv::run_command_line({"-"}, {input, output, error}, clock));
    benchmark::DoNotOptimize(output.bytes);
  }
  // Rates are per second of CPU time, the program's own figure.
  state.counters["trinomials_per_second"] =
      benchmark::Counter(batch_line_count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MixedLinesBatch)->Unit(benchmark::kMillisecond);

}  // namespace
