// The printing of a pass's result lines.
#include "app/factor_search.h"
#include "app/report_factorisations.h"
#include "app/result_lines.h"

namespace qv {

int report_factorisations(Console& console, std::int32_t a, std::int32_t b, std::int32_t c) {
  // The whole search, common divisor included, is done before anything shows.
  const Factorisations found = find_factorisations(a, b, c);
  print_text(console, rule_line);
  print_line_end(console);
  for (const ShownLine& line : shown_result_lines(found)) {
    for (const ColouredText& piece : line) {
      set_colour(console, piece.colour);
      print_text(console, piece.text);
    }
    print_line_end(console);
  }
  set_colour(console, colour_result_header);
  return static_cast<int>(found.lines.size());
}

}  // namespace qv
