#include "app/main_loop.h"

#include <cstddef>
#include <vector>

#include "app/example_generator.h"
#include "app/report_factorisations.h"
#include "app/steps_colours.h"
#include "app/typed_coefficients.h"
#include "app/worked_steps.h"
#include "app/worked_steps_text.h"
#include "input/keys.h"
#include "input/line_editor.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

void print_title(Console& console) {
  print_text(console, concat(concat("Scomposizione del trinomio ax", char_text(cp850_superscript_two)), "+bx+c"));
  print_line_end(console);
  print_text(console, "Solo enter crea esempio.");
  print_line_end(console);
  print_line_end(console);
}

// The typed line after a prompt, as a number: its first field, 0 when that holds none.
Extended read_number(Console& console, const Text& prompt) {
  print_text(console, prompt);
  return typed_line_value(read_input_line(console));
}

void read_coefficients(Console& console, const Clock& clock, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  a = coefficient_keeping_low_32_bits(read_number(console, "parametro a: "));
  if (a == 0) {
    generate_example(a, b, c, clock);
    return;
  }
  b = coefficient_keeping_low_32_bits(read_number(console, "parametro b: "));
  c = coefficient_saturating_to_minimum(read_number(console, "parametro c: "));
}

// I passaggi below the result lines, after an empty row: the title and the step names in the
// result header's colour, the rest in light grey; colour 15 in force again at the end, as the
// results leave it. A line as wide as the screen has already moved the cursor to the next row.
void print_steps(Console& console, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::vector<Text> lines = worked_steps_lines(worked_steps(a, b, c), 80);
  print_line_end(console);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t name = steps_name_length(lines[i], i == 0);
    if (name > 0) {
      set_colour(console, colour_steps_name);
      print_text(console, lines[i].substr(0, name));
    }
    set_colour(console, colour_steps_text);
    print_text(console, lines[i].substr(name));
    if (get_cursor(console).column != 1 || lines[i].empty()) print_line_end(console);
  }
  set_colour(console, colour_result_header);
}

// One pass; true when it ended with Esc.
bool run_pass(Console& console, const Clock& clock, const PassOptions& options) {
  clear_screen(console);
  print_title(console);
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  read_coefficients(console, clock, a, b, c);
  report_factorisations(console, a, b, c);
  if (options.show_steps) print_steps(console, a, b, c);
  if (options.results_shown != nullptr) options.results_shown(a, b, c);
  print_text(console, rule_line);
  print_line_end(console);
  print_text(console, "Esc per finire.");
  print_line_end(console);
  return is_escape_key(wait_key(console.device));
}

}  // namespace

std::int32_t main_loop(Console& console, const Clock& clock, const PassOptions& options) {
  set_console_title(console, "Quintoravela");
  set_screen_size(console, 80, 25);
  while (!run_pass(console, clock, options)) {
  }
  return 0;
}

}  // namespace qv
