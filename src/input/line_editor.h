#pragma once
// The line editor: one line typed at the cursor.
#include "console/console.h"
#include "input/line_limits.h"
#include "text/text.h"

namespace qv {

// Reads one line typed at the cursor with echo and Backspace, up to longest_typed_line characters; Enter
// ends the printed line and the result holds the line without it.
Text read_input_line(Console& console);

}  // namespace qv
