// The printing of a pass's result lines.
#include "app/factor_search.h"
#include "app/main_loop.h"

namespace qv {

namespace {


constexpr std::int32_t colour_header = 15;
constexpr std::int32_t colour_factors = 11;
constexpr std::int32_t colour_no_solution = 14;

void print_result_line(Console& console, const Text& header, const ResultLine& line) {
  set_colour(console, colour_header);
  print_text(console, header);
  set_colour(console, colour_factors);
  print_text(console, line.first_factor);
  print_text(console, line.second_factor);
  print_line_end(console);
}

}  // namespace

int report_factorisations(Console& console, std::int32_t a, std::int32_t b, std::int32_t c) {
  // The whole search, common divisor included, is done before anything shows.
  const Factorisations found = find_factorisations(a, b, c);
  print_text(console, rule_line);
  print_line_end(console);
  for (const ResultLine& line : found.lines) print_result_line(console, found.header, line);
  set_colour(console, colour_no_solution);
  if (found.lines.empty()) {
    print_text(console, "Non trovo la soluzione");
    print_line_end(console);
  }
  set_colour(console, colour_header);
  return static_cast<int>(found.lines.size());
}

}  // namespace qv
