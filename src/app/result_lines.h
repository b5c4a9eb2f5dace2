#pragma once
// The colours of the result lines and the text that says there is none: the same on the screen
// and on the command line.
#include <cstdint>
#include <string_view>

namespace qv {

constexpr std::int32_t colour_result_header = 15;
constexpr std::int32_t colour_result_factors = 11;
constexpr std::int32_t colour_no_solution = 14;
constexpr std::string_view no_solution_text = "Non trovo la soluzione";

}  // namespace qv
