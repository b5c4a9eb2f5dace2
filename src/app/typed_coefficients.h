#pragma once
// A line typed at a prompt as a number, and that number as a 32-bit coefficient.
#include <cstdint>
#include <optional>
#include <string_view>

#include "number/extended.h"
#include "text/text.h"

namespace qv {

// A typed line as a number: its first field, 0 when that holds none.
Extended typed_line_value(const Text& line);

// Rounded ties-to-even, then its low 32 bits; from 2^63 on, and for NaN, 0 (a and b).
std::int32_t coefficient_keeping_low_32_bits(Extended typed);

// Rounded ties-to-even; -2147483648 when that does not fit in 32 bits (c).
std::int32_t coefficient_saturating_to_minimum(Extended typed);

// A field of plain decimal digits (an optional sign, at most 18 significant digits, nothing
// else) as the integer that typed_line_value reads from it, straight from the digits; none for
// any other field. The batch reads most fields so; the tests hold both ways side by side.
std::optional<std::int64_t> plain_decimal_integer(std::string_view field);
// The two rules above for an integer: its low 32 bits (a and b), or -2147483648 when it does not
// fit in 32 bits (c).
std::int32_t low_32_bits(std::int64_t whole);
std::int32_t saturated_to_minimum(std::int64_t whole);

}  // namespace qv
