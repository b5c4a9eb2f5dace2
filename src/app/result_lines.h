#pragma once
// A pass's result lines as coloured pieces: what the screen shows between the rule lines, and
// what the command line prints.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/factor_search.h"
#include "text/text.h"

namespace qv {

constexpr std::int32_t colour_result_header = 15;
constexpr std::int32_t colour_result_factors = 11;
constexpr std::int32_t colour_no_solution = 14;
constexpr std::string_view no_solution_text = "Non trovo la soluzione";

struct ColouredText {
  Text text;
  std::int32_t colour;
};
using ShownLine = std::vector<ColouredText>;

// One line per factorisation: the header in 15, then both factors in 11. Without any, the one
// line "Non trovo la soluzione" in 14.
std::vector<ShownLine> shown_result_lines(const Factorisations& found);

}  // namespace qv
