#pragma once
// A pass's results on the console: every factorisation, or the line that says there is none.
#include <cstdint>

#include "console/console.h"
#include "text/text.h"

namespace qv {

// Opens the results of a pass and closes them.
inline const Text rule_line(41, '-');

// Prints the rule line, the result lines (header in 15, factors in 11) or "Non trovo la
// soluzione" in 14, and leaves colour 15 in force. Returns the number of result lines.
int report_factorisations(Console& console, std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace qv
