#include "app/tidy_expression.h"

namespace qv {

Text tidy_expression(const Text& expression) {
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
