#pragma once
// The program run from a shell or a script: "quintoravela A B C" prints the result lines of one
// trinomial, "-" those of one trinomial per line of standard input, and --help, --version and
// --example. With no arguments the program is the interactive one, not this.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "number/random.h"

namespace qv {

// Standard output or standard error as the platform has it: UTF-8 text, and the console colours
// of a pass (0-15, foreground only) where the stream shows colours; elsewhere they are ignored.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view utf8) = 0;
  virtual void set_colour(std::int32_t colour) = 0;
  // Back to the stream's own colours.
  virtual void default_colour() = 0;
  // Everything written so far reaches the file, pipe or terminal.
  virtual void flush() = 0;
};

struct StandardStreams {
  std::istream& input;
  OutputStream& output;
  OutputStream& error;
};

enum ExitStatus : int {
  exit_success = 0,       // done; every trinomial asked for has at least one factorisation
  exit_not_factored = 1,  // one has none, or a line of standard input gives no trinomial
  exit_usage_error = 2,   // nothing was factored and nothing went to standard output
};

// Colours only on a terminal (or console), and never when NO_COLOR holds a non-empty value.
bool colours_wanted(bool output_is_terminal, const char* no_color);

// The program for its arguments (without the program's own name; at least one). The run-time
// state and the floating-point mode must be set up. Returns the exit status.
int run_command_line(const std::vector<std::string>& arguments, StandardStreams streams, const Clock& clock);

}  // namespace qv
