#include "app/command_line.h"

#include <algorithm>
#include <array>

#include "app/example_generator.h"
#include "app/factor_search.h"
#include "app/typed_coefficients.h"
#include "app/result_lines.h"
#include "input/line_editor.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

constexpr std::string_view program_name = "quintoravela";
constexpr std::string_view program_version = QV_VERSION;

constexpr std::string_view usage =
    "uso: quintoravela              il programma interattivo\n"
    "     quintoravela A B C        scompone il trinomio A·x²+B·x+C\n"
    "     quintoravela -            un trinomio per riga dallo standard input: A B C\n"
    "     quintoravela --example    scompone un trinomio estratto a caso\n"
    "     quintoravela --help       mostra questo aiuto\n"
    "     quintoravela --version    mostra la versione\n";

constexpr std::string_view help_details =
    "\n"
    "Stampa una riga per ogni scomposizione, oppure \"Non trovo la soluzione\".\n"
    "Ogni coefficiente si legge come una riga scritta nel programma interattivo: conta il\n"
    "primo campo (fino alla virgola), arrotondato all'intero più vicino e, a metà, a quello\n"
    "pari (2.5 vale 2, 3.5 vale 4).\n"
    "\n"
    "Stato d'uscita: 0 se ogni trinomio si scompone, 1 se uno non si scompone o una riga\n"
    "dello standard input non dà un trinomio, 2 per un errore d'uso.\n";

constexpr std::array<std::string_view, 4> options = {"--help", "--version", "--example", "-"};

// A text from the command line in a message: control characters as "?", so a message never
// acts on the terminal.
std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return shown;
}

void print_message(OutputStream& error, std::string_view message) {
  error.write(program_name);
  error.write(": ");
  error.write(message);
  error.write("\n");
  error.flush();
}

int usage_error(OutputStream& error, std::string_view message) {
  print_message(error, message);
  error.write(usage);
  error.flush();
  return exit_usage_error;
}

// Prints the lines of one trinomial (a not 0); true when it has at least one factorisation.
bool print_result_lines(OutputStream& output, std::int32_t a, std::int32_t b, std::int32_t c) {
  const Factorisations found = find_factorisations(a, b, c);
  for (const ShownLine& line : shown_result_lines(found)) {
    for (const ColouredText& piece : line) {
      output.set_colour(piece.colour);
      output.write(cp850_to_utf8(piece.text));
    }
    output.default_colour();
    output.write("\n");
  }
  return !found.lines.empty();
}

struct Coefficients {
  std::int32_t a, b, c;
};

// Three fields read as three typed lines are.
Coefficients coefficients_of(const std::string& a, const std::string& b, const std::string& c) {
  return {coefficient_keeping_low_32_bits(typed_line_value(a)), coefficient_keeping_low_32_bits(typed_line_value(b)),
          coefficient_saturating_to_minimum(typed_line_value(c))};
}

bool is_option(std::string_view argument) {
  for (std::string_view option : options) {
    if (argument == option) return true;
  }
  return false;
}

// "-" and then anything but what starts a number ("-5", "-.5"): an option, known or not.
bool looks_like_option(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return argument == "-";
  return !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.';
}

int factor_arguments(const std::vector<std::string>& arguments, StandardStreams streams) {
  for (const std::string& argument : arguments) {
    if (is_option(argument)) return usage_error(streams.error, "l'opzione " + argument + " va data da sola");
    if (looks_like_option(argument)) return usage_error(streams.error, "opzione sconosciuta: " + printable(argument));
  }
  if (arguments.size() != 3) {
    return usage_error(streams.error,
                       "servono tre coefficienti A B C, ricevuti " + std::to_string(arguments.size()));
  }
  const Coefficients k = coefficients_of(arguments[0], arguments[1], arguments[2]);
  if (k.a == 0) {
    return usage_error(streams.error, "il coefficiente A vale 0; per un esempio a caso: quintoravela --example");
  }
  const bool factored = print_result_lines(streams.output, k.a, k.b, k.c);
  streams.output.flush();
  return factored ? exit_success : exit_not_factored;
}

// The next line of input without its line end (LF or CR LF); false at the end of the input.
// Only the first longest_typed_line + 1 characters are kept, enough to know that a line is too long.
bool read_line(std::istream& input, std::string& line) {
  line.clear();
  std::streambuf& source = *input.rdbuf();
  bool read_any = false;
  for (int c = source.sbumpc(); c != std::char_traits<char>::eof(); c = source.sbumpc()) {
    read_any = true;
    if (c == '\n') break;
    if (line.size() <= longest_typed_line) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return read_any;
}

std::vector<std::string> blank_separated_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return fields;
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
}

// Lines holding only blanks are passed over; any other line that gives no trinomial is named
// on standard error and the others are factored all the same.
int factor_input_lines(StandardStreams streams) {
  bool all_factored = true;
  std::string line;
  for (long number = 1; read_line(streams.input, line); ++number) {
    const std::string where = "riga " + std::to_string(number) + ": ";
    // A line longer than one typed at a prompt gives no trinomial.
    if (line.size() > longest_typed_line) {
      print_message(streams.error, where + "troppo lunga");
      all_factored = false;
      continue;
    }
    const std::vector<std::string> fields = blank_separated_fields(line);
    if (fields.empty()) continue;
    if (fields.size() != 3) {
      print_message(streams.error, where + "servono tre campi A B C, trovati " + std::to_string(fields.size()));
      all_factored = false;
      continue;
    }
    const Coefficients k = coefficients_of(fields[0], fields[1], fields[2]);
    if (k.a == 0) {
      print_message(streams.error, where + "il coefficiente A vale 0");
      all_factored = false;
      continue;
    }
    all_factored = print_result_lines(streams.output, k.a, k.b, k.c) && all_factored;
    streams.output.write("\n");
    streams.output.flush();
  }
  return all_factored ? exit_success : exit_not_factored;
}

int factor_example(StandardStreams streams, const Clock& clock) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  generate_example(a, b, c, clock);
  const bool factored = print_result_lines(streams.output, a, b, c);
  streams.output.flush();
  return factored ? exit_success : exit_not_factored;
}

}  // namespace

bool colours_wanted(bool output_is_terminal, const char* no_color) {
  return output_is_terminal && (no_color == nullptr || *no_color == '\0');
}

int run_command_line(const std::vector<std::string>& arguments, StandardStreams streams, const Clock& clock) {
  if (arguments.size() == 1) {
    const std::string& option = arguments[0];
    if (option == "--help") {
      streams.output.write(usage);
      streams.output.write(help_details);
      streams.output.flush();
      return exit_success;
    }
    if (option == "--version") {
      streams.output.write(std::string(program_name) + " " + std::string(program_version) + "\n");
      streams.output.flush();
      return exit_success;
    }
    if (option == "--example") return factor_example(streams, clock);
    if (option == "-") return factor_input_lines(streams);
  }
  return factor_arguments(arguments, streams);
}

}  // namespace qv
