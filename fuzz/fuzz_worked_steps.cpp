// The worked steps of any 32-bit trinomial with a != 0: no crash, no undefined behaviour, every
// equation true and Δ exact (the tests' own checker), and the lines within any width from the
// narrowest up, every byte a printed glyph of code page 850.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/worked_steps.h"
#include "app/worked_steps_mathml.h"
#include "app/worked_steps_text.h"
#include "fuzzed_trinomial.h"
#include "support/steps_checker.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<qv::fuzzing::FuzzedTrinomial> trinomial = qv::fuzzing::fuzzed_trinomial(data, size);
  if (!trinomial) return 0;
  const auto [a, b, c, product] = *trinomial;
  const std::size_t width = qv::narrowest_steps_width + (size > 13 ? data[13] % 100 : 40);

  const qv::WorkedSteps steps = qv::worked_steps(a, b, c);
  const std::string fault = qv::reference::check_steps(steps);
  if (!fault.empty()) std::fprintf(stderr, "%d %d %d: %s\n", a, b, c, fault.c_str());
  require(fault.empty(), "the steps' equations");
  for (const qv::Text& line : qv::worked_steps_lines(steps, width)) {
    require(line.size() <= width, "a line within the width");
    for (const char ch : line) {
      const auto byte = static_cast<std::uint8_t>(ch);
      require(byte >= 32 && byte != 127 && byte != '?', "a printed glyph of code page 850");
    }
  }
  require(!qv::worked_steps_mathml(steps).empty(), "the markup");
  return 0;
}
