#pragma once
#include "text/text.h"

namespace qv {

// Rewrites the forms nobody writes by hand ("1(", "(1x", "+-", "--", ...); stores the result
// back into the caller's variable and returns it.
Text tidy_expression(Text& expression);

}  // namespace qv
