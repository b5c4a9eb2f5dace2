#pragma once
// The factor search without printing: which result lines a trinomial gives, in screen order.
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace qv {

struct ResultLine {
  Text first_factor;   // tidied, common divisor in front, e.g. "-2(x-3)"
  Text second_factor;  // tidied, e.g. "(x-2)"
};

struct Factorisations {
  Text header;                    // the trinomial as handed over, tidied, followed by ") = "
  std::int64_t common_divisor;    // after normalisation: negative when the leading coefficient was
  std::vector<ResultLine> lines;  // empty: "Non trovo la soluzione"
};

// Greatest common divisor of |x| and |y|; gcd(x, 0) is |x|.
std::int64_t gcd(std::int64_t x, std::int64_t y);

// a must not be 0.
Factorisations find_factorisations(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace qv
