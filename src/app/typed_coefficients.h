#pragma once
// A line typed at a prompt as a number, and that number as a 32-bit coefficient.
#include <cstdint>

#include "number/extended.h"
#include "text/text.h"

namespace qv {

// A typed line as a number: its first field, 0 when that holds none.
Extended typed_line_value(const Text& line);

// Rounded ties-to-even, then its low 32 bits; from 2^63 on, and for NaN, 0 (a and b).
std::int32_t coefficient_keeping_low_32_bits(Extended typed);

// Rounded ties-to-even; -2147483648 when that does not fit in 32 bits (c).
std::int32_t coefficient_saturating_to_minimum(Extended typed);

}  // namespace qv
