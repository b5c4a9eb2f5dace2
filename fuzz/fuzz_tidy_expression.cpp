// Arbitrary bytes through replace_all and tidy_expression: no crash, and the tidied text is the six
// rules applied in order by a plain independent replacement (the result is not expected to be
// tidy again: "---" becomes "+-").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/tidy_expression.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Left to right, non-overlapping, never looking again at what was written.
std::string replaced(const std::string& source, const std::string& pattern, const std::string& replacement) {
  std::string result;
  std::size_t at = 0;
  while (at < source.size()) {
    if (source.compare(at, pattern.size(), pattern) == 0 && at + pattern.size() <= source.size()) {
      result += replacement;
      at += pattern.size();
    } else {
      result += source[at++];
    }
  }
  return result;
}

const char* const rules[][2] = {{"(1x", "(x"}, {"(-1x", "(-x"}, {"+-", "-"}, {"-+", "-"}, {"--", "+"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string expected = input;
  if (expected.compare(0, 2, "1(") == 0) {
    require(qv::replace_all(expected, "1(", "(") == replaced(expected, "1(", "("), "replace_all of rule 1");
    expected = replaced(expected, "1(", "(");
  }
  for (const auto& rule : rules) {
    require(qv::replace_all(expected, rule[0], rule[1]) == replaced(expected, rule[0], rule[1]), "replace_all");
    expected = replaced(expected, rule[0], rule[1]);
  }

  const std::string returned = qv::tidy_expression(input);
  require(returned == expected, "tidy_expression applies the six rules in order");
  require(returned.size() <= input.size(), "tidying never lengthens a text");
  return 0;
}
