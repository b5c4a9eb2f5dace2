#pragma once
// The random example that Enter alone at the first prompt draws.
#include <cstdint>

#include "number/random.h"

namespace qv {

// Draws a trinomial (r·x+s)(p·x+q) with non-zero small factors and non-zero a, b and c.
void generate_example(std::int32_t& a, std::int32_t& b, std::int32_t& c, const Clock& clock);

}  // namespace qv
