#pragma once
// The line editor: one line typed at the cursor.
#include <cstddef>

#include "console/console.h"
#include "text/text.h"

namespace qv {

// The most characters a typed line holds; the command line holds its input lines to the same.
constexpr std::size_t longest_typed_line = 10000;

// Reads one line typed at the cursor with echo and Backspace, up to longest_typed_line characters; Enter
// ends the printed line and the result holds the line without it.
Text read_input_line(Console& console);

}  // namespace qv
