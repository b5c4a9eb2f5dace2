// The printing of a pass's result lines.
#include "app/factor_search.h"
#include "app/report_factorisations.h"
#include "app/result_lines.h"

namespace qv {

namespace {

void print_in_colour(Console& console, std::int32_t colour, const Text& text) {
  set_colour(console, colour);
  print_text(console, text);
}

}  // namespace

int report_factorisations(Console& console, std::int32_t a, std::int32_t b, std::int32_t c) {
  // The whole search, common divisor included, is done before anything shows.
  const Factorisations found = find_factorisations(a, b, c);
  print_text(console, rule_line);
  print_line_end(console);
  if (found.lines.empty()) {
    print_in_colour(console, colour_no_solution, Text(no_solution_text));
    print_line_end(console);
  }
  for (const ResultLine& line : found.lines) {
    print_in_colour(console, colour_result_header, found.header);
    print_in_colour(console, colour_result_factors, concat(line.first_factor, line.second_factor));
    print_line_end(console);
  }
  set_colour(console, colour_result_header);
  return static_cast<int>(found.lines.size());
}

}  // namespace qv
