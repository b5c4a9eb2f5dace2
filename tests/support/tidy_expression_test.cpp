#include "support/tidy_expression.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const Text square = Text(1, static_cast<char>(253));

struct TidyCase {
  Text before, after;
};

void expect_tidied(const TidyCase& c) {
  SCOPED_TRACE("tidy_expression(\"" + c.before + "\")");
  EXPECT_EQ(tidy_expression(c.before), c.after);
}

TEST(TidyExpression, RuleTable) {
  const TidyCase cases[] = {
      {"1(3x+1)", "(3x+1)"},                       // common divisor 1
      {"11(3x+1)", "11(3x+1)"},                    // starts with "11", not "1("
      {"1(1x+1)", "(x+1)"},                        // rules 1, 2
      {"2(1x+1)", "2(x+1)"},                       // rule 2 after a divisor
      {"1(-1x+2)", "(-x+2)"},                      // rules 1, 3
      {"1(2x+-3)", "(2x-3)"},                      // plus form, negative constant
      {"1(1x--1)", "(x+1)"},                       // minus form, negative constant
      {"(1x" + square + "+-5x+6", "(x" + square + "-5x+6"},      // header, a = 1
      {"(-1x" + square + "+1x+2", "(-x" + square + "+1x+2"},     // header, a = -1, b = 1
      {"(10x" + square + "+-1x+-2", "(10x" + square + "-1x-2"},  // header, a = 10
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

// The texts the worked examples tidy, less those already in the rule table.
TEST(TidyExpression, WorkedExamples) {
  const TidyCase cases[] = {
      {"1(1x-3)", "(x-3)"},
      {"(1x-2)", "(x-2)"},
      {"1(1x-2)", "(x-2)"},
      {"(1x-3)", "(x-3)"},
      {"(2x" + square + "+-1x+-3", "(2x" + square + "-1x-3"},
      {"(1x+1)", "(x+1)"},
      {"(2x-3)", "(2x-3)"},
      {"-2(1x-3)", "-2(x-3)"},
      {"1(-3x-1)", "(-3x-1)"},
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

TEST(TidyExpression, RuleOneLooksOnlyAtTheStart) {
  const TidyCase cases[] = {
      {"-1(3x+1)", "-1(3x+1)"},   // a negated divisor is never 1, so "-1(" stays
      {"21(3x+1)", "21(3x+1)"},
      {"(3x+1)1(2x)", "(3x+1)1(2x)"},
      {"1(3x+1)1(2x)", "(3x+1)(2x)"},  // when it holds, every "1(" goes
      {"1(", "("},
      {"1", "1"},
      {"", ""},
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

TEST(TidyExpression, OnlyAnOpeningParenthesisDropsACoefficientOne) {
  const TidyCase cases[] = {
      {"(x" + square + "+1x+1", "(x" + square + "+1x+1"},
      {"(x" + square + "+-1x+1", "(x" + square + "-1x+1"},
      {"(11x+1)", "(11x+1)"},
      {"(-11x+1)", "(-11x+1)"},
      {"(1x+(1x", "(x+(x"},
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

TEST(TidyExpression, RulesRunInOrderAndNeverRescanTheirOwnOutput) {
  const TidyCase cases[] = {
      {"a-+b", "a-b"},          // rule 5, which the result texts never need
      {"+--", "+"},             // rule 4 leaves "--" for rule 6
      {"+-+-", "+"},            // rule 4 gives "--", rule 6 gives "+"
      {"---", "+-"},            // rule 6 does not look at what it wrote; rule 4 has already run
      {"(-1x--1)", "(-x+1)"},
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

TEST(TidyExpression, ATextWithoutPatternsComesBackUnchanged) {
  const TidyCase cases[] = {
      {"(3x+1)", "(3x+1)"},
      {"Non trovo la soluzione", "Non trovo la soluzione"},
      {Text("a\0b(", 4), Text("a\0b(", 4)},
      {Text("1(\0", 3), Text("(\0", 2)},
  };
  for (const TidyCase& c : cases) expect_tidied(c);
}

}  // namespace
}  // namespace qv
