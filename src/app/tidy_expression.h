#pragma once
// The last touch on a factor or header text: the forms nobody writes by hand, rewritten.
#include "text/text.h"

namespace qv {

// The expression with "1(", "(1x", "(-1x", "+-", "-+" and "--" rewritten as one writes them.
Text tidy_expression(const Text& expression);

}  // namespace qv
