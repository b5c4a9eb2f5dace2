#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "app/example_generator.h"
#include "app/factor_search.h"
#include "app/typed_coefficients.h"
#include "app/result_lines.h"
#include "app/steps_colours.h"
#include "app/worked_steps.h"
#include "app/worked_steps_text.h"
#include "input/line_limits.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

constexpr std::string_view program_name = "quintoravela";
constexpr std::string_view program_version = QV_VERSION;

// The usage's lines: how the program is started, then one line per option of the table.
constexpr std::string_view usage_first = "uso: ";
constexpr std::string_view usage_indent = "     ";
constexpr std::size_t usage_name_width = 13;
constexpr std::string_view usage_interactive = "il programma interattivo";
constexpr std::string_view usage_coefficients = "scompone il trinomio A·x²+B·x+C";

constexpr std::string_view help_details =
    "\n"
    "Stampa una riga per ogni scomposizione, oppure \"Non trovo la soluzione\".\n"
    "Ogni coefficiente si legge come una riga scritta nel programma interattivo: conta il\n"
    "primo campo (fino alla virgola), arrotondato all'intero più vicino e, a metà, a quello\n"
    "pari (2.5 vale 2, 3.5 vale 4).\n"
    "\n"
    "Con --passi, prima delle righe di ogni trinomio stampa i passaggi del metodo che\n"
    "si usa a scuola, e una riga vuota; --passi va con A B C, con - e con --example, prima\n"
    "o dopo. Da sola, --passi apre il programma interattivo, che mostra i passaggi dopo le\n"
    "righe di ogni scomposizione.\n"
    "\n"
    "Stato d'uscita: 0 se ogni trinomio si scompone, 1 se uno non si scompone o una riga\n"
    "dello standard input non dà un trinomio, 2 per un errore d'uso, 3 se la scrittura\n"
    "sullo standard output non riesce, 4 se la lettura dello standard input non riesce.\n";

// An argument keeps its first longest_typed_line characters, as typing would; a longer line of
// standard input gives no trinomial. No character of UTF-8 takes more than four bytes: a line
// longer than this is too long whatever it holds.
constexpr std::size_t longest_line_bytes = 4 * longest_typed_line;
// Standard input is read in pieces of this size.
constexpr std::size_t input_piece = 1 << 16;
// U+FEFF in UTF-8.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A text from outside (an argument, the system's words for a failure) in a message: every
// control character, C0, DEL and C1 alike, and every byte that is no part of a UTF-8 character
// as "?", so a message never acts on the terminal (a terminal may take a lone 0x9B for CSI).
std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto length = static_cast<std::size_t>(utf8_length(static_cast<std::uint8_t>(text[at])));
    const std::optional<char32_t> character = length == 0 ? std::nullopt : decode_utf8(text.substr(at, length));
    if (!character) {
      shown += '?';
      ++at;
      continue;
    }
    const bool control = *character < 0x20 || (*character >= 0x7F && *character <= 0x9F);
    if (control) {
      shown += '?';
    } else {
      shown.append(text.substr(at, length));
    }
    at += length;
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

std::string usage_text();

int usage_error(OutputStream& error, std::string_view message) {
  print_message(error, message);
  error.write(usage_text());
  error.flush();
  return exit_usage_error;
}

// A character of UTF-8 text starts at every byte but the continuation bytes 10xxxxxx.
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::size_t character_count(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), starts_character));
}

// An argument as typing it would give it: its first longest_typed_line characters.
std::string_view as_typed(std::string_view argument) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    if (starts_character(argument[i]) && ++characters > longest_typed_line) {
      return argument.substr(0, i);
    }
  }
  return argument;
}

// Prints the result lines of trinomials (a not 0), making each text only when it is printed;
// the buffers are kept from one trinomial to the next.
class ResultPrinter {
 public:
  explicit ResultPrinter(OutputStream& output) : output_(output), square_(cp850_glyph_utf8(cp850_superscript_two)) {}

  // True when the trinomial has at least one factorisation.
  bool print(std::int32_t a, std::int32_t b, std::int32_t c) {
    const FoundFactorisations found = search_factorisations(a, b, c);
    if (found.count == 0) {
      output_.set_colour(colour_no_solution);
      output_.write(no_solution_text);
      end_line();
      return false;
    }
    header_.clear();
    append_header_text(header_, a, b, c, square_);
    for (std::size_t i = 0; i < found.count; ++i) {
      const FactorisationNumbers& line = found.lines[i];
      factors_.clear();
      append_factor_text(factors_, line.multiplier, line.first);
      append_factor_text(factors_, 1, line.second);
      output_.set_colour(colour_result_header);
      output_.write(header_);
      output_.set_colour(colour_result_factors);
      output_.write(factors_);
      end_line();
    }
    return true;
  }

 private:
  void end_line() {
    output_.default_colour();
    output_.write("\n");
  }

  OutputStream& output_;
  const std::string_view square_;  // the superscript two in UTF-8
  std::string header_;
  std::string factors_;
};

// I passaggi of a trinomial (a not 0), then an empty line: the title and the step names in the
// colour of a result line's trinomial, the rest in the stream's own colours.
void print_steps(OutputStream& output, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::vector<Text> lines = worked_steps_lines(worked_steps(a, b, c), 80);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t name = steps_name_length(line, i == 0);
    if (name > 0) {
      output.set_colour(colour_steps_name);
      output.write(cp850_to_utf8(line.substr(0, name)));
      output.default_colour();
    }
    output.write(cp850_to_utf8(line.substr(name)));
    output.write("\n");
  }
  output.write("\n");
}

// Prints what is asked for a trinomial (a not 0): i passaggi when they are wanted, then the
// result lines. True when it has at least one factorisation.
bool print_trinomial(ResultPrinter& printer, OutputStream& output, const PassOptions& options, std::int32_t a,
                     std::int32_t b, std::int32_t c) {
  if (options.show_steps) print_steps(output, a, b, c);
  return printer.print(a, b, c);
}

struct Coefficients {
  std::int32_t a, b, c;
};

// Three fields read as three typed lines are: plain digits straight from the digits, anything
// else through the number reader.
Coefficients coefficients_of(std::string_view a, std::string_view b, std::string_view c) {
  const auto a_or_b = [](std::string_view field) {
    const std::optional<std::int64_t> whole = plain_decimal_integer(field);
    return whole ? low_32_bits(*whole) : coefficient_keeping_low_32_bits(typed_line_value(Text(field)));
  };
  const std::optional<std::int64_t> whole_c = plain_decimal_integer(c);
  return {a_or_b(a), a_or_b(b),
          whole_c ? saturated_to_minimum(*whole_c) : coefficient_saturating_to_minimum(typed_line_value(Text(c)))};
}

// The status once standard output has taken everything: a failed write ends the command with
// exit_write_error, named on standard error unless the reader has gone.
int finished(StandardStreams streams, int status) {
  streams.output.flush();
  const std::optional<StreamFailure> failure = streams.output.failure();
  if (!failure) return status;
  if (!failure->reader_gone) {
    print_message(streams.error, "errore di scrittura sullo standard output: " + printable(failure->cause));
  }
  return exit_write_error;
}

const CommandLineOption* option_named(std::string_view argument);

// "-" and then anything but what starts a number ("-5", "-.5"): an option, known or not.
bool looks_like_option(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return argument == "-";
  return !(argument[1] >= '0' && argument[1] <= '9') && argument[1] != '.';
}

int factor_arguments(const std::vector<std::string>& arguments, StandardStreams streams, const PassOptions& options) {
  for (const std::string& argument : arguments) {
    if (option_named(argument) != nullptr) {
      return usage_error(streams.error, "l'opzione " + argument + " va data da sola");
    }
    if (looks_like_option(argument)) return usage_error(streams.error, "opzione sconosciuta: " + printable(argument));
  }
  if (arguments.size() != 3) {
    return usage_error(streams.error,
                       "servono tre coefficienti A B C, ricevuti " + std::to_string(arguments.size()));
  }
  const Coefficients k = coefficients_of(as_typed(arguments[0]), as_typed(arguments[1]), as_typed(arguments[2]));
  if (k.a == 0) {
    return usage_error(streams.error, "il coefficiente A vale 0; per un esempio a caso: quintoravela --example");
  }
  ResultPrinter printer(streams.output);
  const bool factored = print_trinomial(printer, streams.output, options, k.a, k.b, k.c);
  return finished(streams, factored ? exit_success : exit_not_factored);
}

// What separates the fields of a line of standard input.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The lines of standard input, read in large pieces. Before it waits for more input, what was
// written goes out: a co-process gets the answer to every line it has sent, and a file or a
// fast pipe gets one write per 64 kB.
class LineReader {
 public:
  LineReader(InputStream& input, OutputStream& output) : input_(input), output_(output), piece_(input_piece) {}

  // The next line without its line end (LF or CR LF); false at the end of the input, or when
  // reading failed (the text after the last line end is then no line).
  bool next(std::string_view& line) {
    long_line_.clear();
    cut_ = false;
    dropped_text_ = false;
    dropped_carriage_return_ = false;
    bool begun = false;  // a part of the line came in an earlier piece
    for (;;) {
      const char* start = piece_.data() + begin_;
      const auto* line_end = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      const std::size_t length = line_end != nullptr ? static_cast<std::size_t>(line_end - start) : end_ - begin_;
      if (line_end != nullptr && !begun) {
        line = without_carriage_return({start, length});
        begin_ += length + 1;
        return true;
      }
      // A line that spans pieces is kept apart, only as far as needed to know it is too long.
      const std::size_t kept_bytes = longest_line_bytes + 2;  // a CR, and one byte too many
      const std::size_t kept = std::min(length, kept_bytes - std::min(long_line_.size(), kept_bytes));
      long_line_.append(start, kept);
      drop({start + kept, length - kept});
      begun = begun || length != 0;
      if (line_end != nullptr) {
        begin_ += length + 1;
        break;
      }
      begin_ = end_ = 0;
      if (!input_.ready()) output_.flush();
      end_ = input_.read(piece_.data(), piece_.size());
      if (end_ == 0) {
        if (!begun || input_.failure()) return false;
        break;
      }
    }
    // The CR of a line end that was cut off is not in what was kept.
    line = cut_ ? std::string_view(long_line_) : without_carriage_return(long_line_);
    return true;
  }

  // True when the last line was cut short and what was cut off holds more than blanks and the
  // CR of its line end.
  bool dropped_text() const { return dropped_text_; }

 private:
  void drop(std::string_view bytes) {
    cut_ = cut_ || !bytes.empty();
    for (const char byte : bytes) {
      // A CR counts once another byte follows it: the line's last one ends it.
      dropped_text_ = dropped_text_ || dropped_carriage_return_ || (!is_blank(byte) && byte != '\r');
      dropped_carriage_return_ = byte == '\r';
    }
  }

  static std::string_view without_carriage_return(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
  }

  InputStream& input_;
  OutputStream& output_;
  std::vector<char> piece_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string long_line_;
  bool cut_ = false;
  bool dropped_text_ = false;
  bool dropped_carriage_return_ = false;
};

bool too_long(std::string_view line) {
  return line.size() > longest_typed_line &&
         (line.size() > longest_line_bytes || character_count(line) > longest_typed_line);
}

// The fields of a line separated by blanks: how many there are, and the first three.
struct Fields {
  std::size_t count = 0;
  std::array<std::string_view, 3> first{};
};

// One pass over the line: the library's find_first_of and find_first_not_of call memchr once for
// every character they look at.
Fields blank_separated_fields(std::string_view line) {
  Fields fields;
  const char* at = line.data();
  const char* const end = at + line.size();
  for (;;) {
    while (at != end && is_blank(*at)) ++at;
    if (at == end) return fields;
    const char* const start = at;
    while (at != end && !is_blank(*at)) ++at;
    if (fields.count < fields.first.size()) fields.first[fields.count] = {start, static_cast<std::size_t>(at - start)};
    ++fields.count;
  }
}

// Lines holding only blanks are passed over; any other line that gives no trinomial is named
// on standard error and the others are factored all the same. A failed write stops the reading
// at once; a failed read ends the command after the lines before it were answered.
int factor_input_lines(StandardStreams streams, const Clock&, const PassOptions& options) {
  bool all_factored = true;
  ResultPrinter printer(streams.output);
  LineReader reader(streams.input, streams.output);
  const auto line_gives_no_trinomial = [&](long number, const std::string& why) {
    streams.output.flush();  // the message comes after the answers to the lines before it
    print_message(streams.error, "riga " + std::to_string(number) + ": " + why);
    all_factored = false;
  };
  std::string_view line;
  for (long number = 1; !streams.output.failure() && reader.next(line); ++number) {
    // A file saved as UTF-8 "with BOM" opens with the byte-order mark: it is no part of a field.
    if (number == 1 && line.substr(0, byte_order_mark.size()) == byte_order_mark) {
      line.remove_prefix(byte_order_mark.size());
    }
    if (too_long(line)) {
      // However long, a line of blanks is passed over like any other.
      if (!std::all_of(line.begin(), line.end(), is_blank) || reader.dropped_text()) {
        line_gives_no_trinomial(number, "troppo lunga");
      }
      continue;
    }
    const Fields fields = blank_separated_fields(line);
    if (fields.count == 0) continue;
    if (fields.count != 3) {
      line_gives_no_trinomial(number, "servono tre campi A B C, trovati " + std::to_string(fields.count));
      continue;
    }
    const Coefficients k = coefficients_of(fields.first[0], fields.first[1], fields.first[2]);
    if (k.a == 0) {
      line_gives_no_trinomial(number, "il coefficiente A vale 0");
      continue;
    }
    all_factored = print_trinomial(printer, streams.output, options, k.a, k.b, k.c) && all_factored;
    streams.output.write("\n");
  }
  const int status = finished(streams, all_factored ? exit_success : exit_not_factored);
  const std::optional<StreamFailure> read_failure = streams.input.failure();
  if (status == exit_write_error || !read_failure) return status;
  print_message(streams.error, "errore di lettura dallo standard input: " + printable(read_failure->cause));
  return exit_read_error;
}

int factor_example(StandardStreams streams, const Clock& clock, const PassOptions& options) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  generate_example(a, b, c, clock);
  ResultPrinter printer(streams.output);
  const bool factored = print_trinomial(printer, streams.output, options, a, b, c);
  return finished(streams, factored ? exit_success : exit_not_factored);
}

int print_help(StandardStreams streams, const Clock&, const PassOptions&) {
  streams.output.write(usage_text());
  streams.output.write(help_details);
  return finished(streams, exit_success);
}

int print_version(StandardStreams streams, const Clock&, const PassOptions&) {
  streams.output.write(std::string(program_name) + " " + std::string(program_version) + "\n");
  return finished(streams, exit_success);
}

// Every option, in the order the usage lists them. An argument that looks like an option and is
// none of these is an unknown option.
constexpr std::array<CommandLineOption, 5> option_table = {{
    {"-", "un trinomio per riga dallo standard input: A B C", factor_input_lines, true},
    {"--example", "scompone un trinomio estratto a caso", factor_example, true},
    {"--passi", "mostra anche i passaggi del metodo", nullptr, false, &PassOptions::show_steps},
    {"--help", "mostra questo aiuto", print_help},
    {"--version", "mostra la versione", print_version},
}};

const CommandLineOption* option_named(std::string_view argument) {
  const auto* row = std::find_if(option_table.begin(), option_table.end(),
                                 [argument](const CommandLineOption& option) { return option.name == argument; });
  return row != option_table.end() ? row : nullptr;
}

void append_usage_line(std::string& usage, std::string_view start, std::string_view name, std::string_view help) {
  usage.append(start).append(program_name).append(" ").append(name);
  usage.append(usage_name_width - std::min(name.size(), usage_name_width - 1), ' ').append(help).append("\n");
}

std::string usage_text() {
  std::string usage;
  append_usage_line(usage, usage_first, "", usage_interactive);
  append_usage_line(usage, usage_indent, "A B C", usage_coefficients);
  for (const CommandLineOption& option : option_table) append_usage_line(usage, usage_indent, option.name, option.help);
  return usage;
}

// The arguments with the switches taken out, and what the switches turn on.
struct SwitchesTaken {
  std::vector<std::string> rest;
  PassOptions options;
  bool any = false;
};

SwitchesTaken take_switches(const std::vector<std::string>& arguments) {
  SwitchesTaken taken;
  for (const std::string& argument : arguments) {
    const CommandLineOption* option = option_named(argument);
    if (option != nullptr && option->turns_on != nullptr) {
      taken.options.*(option->turns_on) = true;
      taken.any = true;
    } else {
      taken.rest.push_back(argument);
    }
  }
  return taken;
}

}  // namespace

std::span<const CommandLineOption> command_line_options() { return option_table; }

std::optional<PassOptions> interactive_options(const std::vector<std::string>& arguments) {
  const SwitchesTaken taken = take_switches(arguments);
  if (!taken.rest.empty()) return std::nullopt;
  return taken.options;
}

bool colours_wanted(bool output_is_terminal, const char* no_color, const char* term) {
  const bool dumb_terminal = term != nullptr && std::string_view(term) == "dumb";
  return output_is_terminal && (no_color == nullptr || *no_color == '\0') && !dumb_terminal;
}

int run_command_line(const std::vector<std::string>& arguments, StandardStreams streams, const Clock& clock) {
  const SwitchesTaken taken = take_switches(arguments);
  if (taken.rest.size() == 1) {
    const CommandLineOption* option = option_named(taken.rest[0]);
    if (option != nullptr && (option->takes_switches || !taken.any)) return option->run(streams, clock, taken.options);
  }
  return factor_arguments(taken.rest, streams, taken.options);
}

}  // namespace qv
