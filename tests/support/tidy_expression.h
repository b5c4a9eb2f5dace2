#pragma once
// The expression tidying of the factoring rules, kept for the reference scan and the fuzzer: the
// program writes its result texts tidy from the numbers (append_factor_text), and the reference
// builds them the long way, joined from pieces and then rewritten here.
#include "text/text.h"

namespace qv {

// The expression with "1(", "(1x", "(-1x", "+-", "-+" and "--" rewritten as one writes them.
inline Text tidy_expression(const Text& expression) {
  Text s = expression;
  // A common divisor 1 can only stand at the very start of a factor text.
  if (texts_equal(mid_text(s, 1, 2), "1(")) s = replace_all(s, "1(", "(");
  s = replace_all(s, "(1x", "(x");
  s = replace_all(s, "(-1x", "(-x");
  s = replace_all(s, "+-", "-");
  s = replace_all(s, "-+", "-");
  s = replace_all(s, "--", "+");
  return s;
}

}  // namespace qv
