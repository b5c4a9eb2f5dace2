#pragma once
#include <cstdint>

#include "console/console.h"
#include "text/extended.h"
#include "text/random.h"
#include "text/text.h"

namespace qv {

// Opens the results of a pass and closes them.
inline const Text rule_line(41, '-');

// A typed line as a number: its first field, 0 when that holds none.
Extended typed_line_value(const Text& line);

// A typed number as a coefficient: rounded ties-to-even, then its low 32 bits (a and b) ...
std::int32_t coefficient_from_64_bits(Extended typed);
// ... or itself when it fits in 32 bits, else -2147483648 (c).
std::int32_t coefficient_from_32_bits(Extended typed);

// Prints the rule line, the result lines (header in 15, factors in 11) or "Non trovo la
// soluzione" in 14, and leaves colour 15 in force. Returns the number of result lines.
int report_factorisations(Console& console, std::int32_t a, std::int32_t b, std::int32_t c);

// Passes until Esc at the end of a pass; returns 0.
std::int32_t main_loop(Console& console, const Clock& clock);

}  // namespace qv
