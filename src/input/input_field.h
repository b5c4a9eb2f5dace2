#pragma once
// First-field extraction: what of a typed line is read as a number.
#include "text/text.h"

namespace qv {

// The first comma-separated or double-quoted field of a typed line.
Text first_input_field(const Text& line);

}  // namespace qv
