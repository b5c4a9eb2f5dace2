/*
 * Turns found factorisations into coloured lines to show: each line pairs the header with its
 * factors, or one lone piece says nothing was found.
 */
#include "app/result_lines.h"

namespace qv {

std::vector<ShownLine> shown_result_lines(const Factorisations& found) {
  // With no result lines, a single shown line holds only the no-solution text in its colour.
  if (found.lines.empty()) return {{{Text(no_solution_text), colour_no_solution}}};
  std::vector<ShownLine> shown;
  shown.reserve(found.lines.size());
  for (const ResultLine& line : found.lines) {
    shown.push_back({{found.header, colour_result_header},
                     {concat(line.first_factor, line.second_factor), colour_result_factors}});
  }
  return shown;
}

}  // namespace qv
