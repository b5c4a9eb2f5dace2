/*
 * Checks that report_factorisations draws a rule row and then one row per factorisation on an
 * in-memory console, with each row's header and factors in their own colours, and that it returns
 * how many factorisations it found. Each worked example builds a fresh MemoryConsole and Console,
 * so no colour or cursor state carries from one case to the next. expected_rows turns plain result
 * lines into the bracketed colour dump that screen_dump produces, so an example only needs to list
 * the lines as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_factorisations.h"
#include "platform/memory/memory_console.h"
#include "support/screen.h"

namespace qv {
namespace {

using test::expected_screen;
using test::screen_dump;

// The separator the report draws first; the expected dumps give it whatever foreground is in force
// when the report starts.
const std::string rule = "-----------------------------------------";

struct Worked {
  std::int32_t a, b, c;
  std::vector<std::string> lines;  // header and factors as the screen shows them, "²" for the square
};

// The result lines as dumped: header in 15, both factors in 11, the rest of the row as cleared (7).
std::vector<std::string> expected_rows(const Worked& example) {
  std::vector<std::string> rows{"[7]" + rule};
  for (const std::string& line : example.lines) {
    // Splitting just past " = " puts "(x²-5x+6) = " in colour 15 and "(x-3)(x-2)" in 11; every
    // line must hold " = ", or find returns npos and npos + 3 wraps the split to index 2.
    const std::size_t factors = line.find(" = ") + 3;
    rows.push_back("[15]" + line.substr(0, factors) + "[11]" + line.substr(factors) + "[7]");
  }
  // With no factorisation the report writes a single no-solution row in colour 14 instead of any
  // result rows.
  if (example.lines.empty()) rows.push_back("[14]Non trovo la soluzione[7]");
  return rows;
}

// Label for SCOPED_TRACE, e.g. "1, -5, 6" for the first example.
std::string trinomial(const Worked& example) {
  return std::to_string(example.a) + ", " + std::to_string(example.b) + ", " + std::to_string(example.c);
}

TEST(ReportFactorisations, PrintsTheRuleLineAndEveryResultLineInItsColours) {
  // Two lines appear where the factors can be swapped, one where both orders read the same, as
  // with (x+1)(x+1), so the returned count is lines.size().
  const Worked examples[] = {
      {1, -5, 6, {"(x²-5x+6) = (x-3)(x-2)", "(x²-5x+6) = (x-2)(x-3)"}},
      {2, 4, 2, {"(2x²+4x+2) = 2(x+1)(x+1)"}},
      {-2, 10, -12, {"(-2x²+10x-12) = -2(x-3)(x-2)", "(-2x²+10x-12) = -2(x-2)(x-3)"}},
      {-1, 1, 2, {"(-x²+1x+2) = (-x+2)(x+1)", "(-x²+1x+2) = (-x-1)(x-2)"}},
      {-6, -5, -1, {"(-6x²-5x-1) = (-3x-1)(2x+1)", "(-6x²-5x-1) = (-2x-1)(3x+1)"}},
      {10, -1, -2, {"(10x²-1x-2) = (5x+2)(2x-1)", "(10x²-1x-2) = (2x-1)(5x+2)"}},
      {1, 1, 1, {}},
      {1, 2, 1, {"(x²+2x+1) = (x+1)(x+1)"}},
      {-4, -4, -1, {"(-4x²-4x-1) = (-2x-1)(2x+1)"}},
      {1, -3, 2, {"(x²-3x+2) = (x-2)(x-1)", "(x²-3x+2) = (x-1)(x-2)"}},
      {2, -1, -3, {"(2x²-1x-3) = (2x-3)(x+1)", "(2x²-1x-3) = (x+1)(2x-3)"}},
  };
  for (const Worked& example : examples) {
    SCOPED_TRACE(trinomial(example));
    MemoryConsole device;
    NoConsoleWindow frame;
    Console console{device, frame};
    const int count = report_factorisations(console, example.a, example.b, example.c);
    EXPECT_EQ(count, static_cast<int>(example.lines.size()));
    const std::vector<std::string> rows = expected_rows(example);
    EXPECT_EQ(screen_dump(device), expected_screen(rows));
    // The cursor ends at column 0 of the row just below the last row drawn.
    EXPECT_EQ(device.cursor(), (Coord{0, static_cast<int>(rows.size())}));
    // Afterwards the colours are left at 15 on 0, both in the Console and in the device's text
    // attribute.
    EXPECT_EQ(console.foreground, 15);
    EXPECT_EQ(console.background, 0);
    EXPECT_EQ(device.text_attribute(), 15);
  }
}

TEST(ReportFactorisations, RuleLineTakesTheColoursInForce) {
  MemoryConsole device;
  NoConsoleWindow frame;
  Console console{device, frame};
  console.foreground = 15;
  // With foreground 15 set before the call, the rule's [7] becomes [15] while the no-solution row
  // keeps 14: only the rule takes the colours already in force.
  report_factorisations(console, 1, 1, 1);
  EXPECT_EQ(screen_dump(device), expected_screen({"[15]" + rule + "[7]", "[14]Non trovo la soluzione[7]"}));
}

}  // namespace
}  // namespace qv
