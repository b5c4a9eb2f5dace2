#pragma once
// Text to number: a leading decimal number or "&" radix literal; anything else gives 0.
#include "number/extended.h"
#include "text/text.h"

namespace qv {

Extended text_to_number(const Text& text);

}  // namespace qv
