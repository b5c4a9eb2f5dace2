#pragma once
// The extended real: every real computation of the program runs in it.
#include <limits>

namespace qv {

using extended = long double;

static_assert(std::numeric_limits<extended>::digits == 64 && std::numeric_limits<extended>::max_exponent == 16384,
              "Quintoravela needs long double to be the 80-bit x87 extended type (64-bit significand); "
              "build with GCC or Clang for x86 (MinGW-w64 on Windows).");

}  // namespace qv
