#pragma once
#include "console/console.h"
#include "text/text.h"

namespace qv {

// Reads one line typed at the cursor with echo and Backspace, up to 10000 characters; Enter
// ends the printed line and the result holds the line without it.
Text read_input_line(Console& console);

}  // namespace qv
