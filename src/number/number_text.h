#pragma once
// Number to text: at most 15 significant digits, rounded, behind a sign position.
#include <cstdint>

#include "number/extended.h"
#include "text/text.h"

namespace qv {

// value x 10^p, built from the shared power-of-ten tables.
Extended scale_by_ten_power(Extended value, std::int16_t p);
Text number_text(Extended value);
// number_text without its blanks: the bare decimal integer for every integral value of the program.
Text integer_text(Extended value);

}  // namespace qv
