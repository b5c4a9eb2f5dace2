#include "app/main_loop.h"

#include "app/example_generator.h"
#include "app/report_factorisations.h"
#include "app/typed_coefficients.h"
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

// One pass; true when it ended with Esc.
bool run_pass(Console& console, const Clock& clock) {
  clear_screen(console);
  print_title(console);
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  read_coefficients(console, clock, a, b, c);
  report_factorisations(console, a, b, c);
  print_text(console, rule_line);
  print_line_end(console);
  print_text(console, "Esc per finire.");
  print_line_end(console);
  return is_escape_key(wait_key(console.device));
}

}  // namespace

std::int32_t main_loop(Console& console, const Clock& clock) {
  set_console_title(console, "Quintoravela");
  set_screen_size(console, 80, 25);
  while (!run_pass(console, clock)) {
  }
  return 0;
}

}  // namespace qv
