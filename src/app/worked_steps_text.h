#pragma once
// I passaggi as lines of text for the console and the command line, in code page 850 bytes. One
// rule for every client: the signs that code page lacks are written as words ("Delta",
// "radice di 2", x1 and x2), ², ± and · are its own.
#include <cstddef>
#include <vector>

#include "app/worked_steps.h"
#include "text/text.h"

namespace qv {

// The narrowest width the lines are laid out for.
constexpr std::size_t narrowest_steps_width = 40;

// The steps as lines, none longer than width bytes (at least narrowest_steps_width; the console
// gives 80): each numbered step starts "1) ", what follows it and every wrapped line is indented
// by three blanks, and lines break at blanks and before "=", "+" and "-" between terms. For the
// command line, cp850_to_utf8 each line.
std::vector<Text> worked_steps_lines(const WorkedSteps& steps, std::size_t width = 80);

}  // namespace qv
