#pragma once
// The interactive program: passes of three prompts and their results until Esc.
#include <cstdint>

#include "console/console.h"
#include "number/random.h"

namespace qv {

// Passes until Esc at the end of a pass; returns 0.
std::int32_t main_loop(Console& console, const Clock& clock);

}  // namespace qv
