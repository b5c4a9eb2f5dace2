#pragma once
// The program run from a shell or a script: "quintoravela A B C" prints the result lines of one
// trinomial, "-" those of one trinomial per line of standard input, and --help, --version and
// --example; --passi adds i passaggi to the first three. With no arguments, or --passi alone,
// the program is the interactive one, not this.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "number/random.h"

namespace qv {

// Why a stream stopped working. A reader that has gone (a closed pipe) is quiet: the command ends
// as one killed by SIGPIPE would, without a word; any other failure is named by its cause.
struct StreamFailure {
  bool reader_gone = false;
  std::string cause;  // the system's own words, e.g. "No space left on device"
};

// Standard input as the platform has it: bytes, read in large pieces.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Up to `size` bytes into `buffer`, waiting for at least one; 0 at the end of the input or
  // when reading failed, and then failure() says why.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // True when a read would not wait: more input is already there (or its end).
  virtual bool ready() = 0;
  virtual std::optional<StreamFailure> failure() const = 0;
};

// Standard output or standard error as the platform has it: UTF-8 text, and the console colours
// of a pass (0-15, foreground only) where the stream shows colours; elsewhere they are ignored.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view utf8) = 0;
  virtual void set_colour(std::int32_t colour) = 0;
  // Back to the stream's own colours.
  virtual void default_colour() = 0;
  // Everything written so far reaches the file, pipe or terminal. A stream on a pipe or a file
  // writes only when 64 kB are waiting or when flushed.
  virtual void flush() = 0;
  // Empty while every write went through; once one fails, what follows is dropped.
  virtual std::optional<StreamFailure> failure() const = 0;
};

struct StandardStreams {
  InputStream& input;
  OutputStream& output;
  OutputStream& error;
};

enum ExitStatus : int {
  exit_success = 0,       // done; every trinomial asked for has at least one factorisation
  exit_not_factored = 1,  // one has none, or a line of standard input gives no trinomial
  exit_usage_error = 2,   // nothing was factored and nothing went to standard output
  exit_write_error = 3,   // standard output failed (a full disk, a closed pipe): what it holds is cut short
  exit_read_error = 4,    // standard input failed; the lines before the failure were answered
};

// Colours only on a terminal (or console), never when NO_COLOR holds a non-empty value, and
// never on a terminal whose TERM says "dumb" (an editor's shell buffer, a log).
bool colours_wanted(bool output_is_terminal, const char* no_color, const char* term);

// The interactive program's options when the arguments (without the program's own name) ask
// for it: none, or switches alone ("--passi"); nothing when they are for run_command_line.
std::optional<PassOptions> interactive_options(const std::vector<std::string>& arguments);

// The program for its arguments (without the program's own name; at least one). The run-time
// state and the floating-point mode must be set up. Returns the exit status.
int run_command_line(const std::vector<std::string>& arguments, StandardStreams streams, const Clock& clock);

// One row of the table of options, from which the parser, the usage and the dispatch are all
// built: the option as typed, its line in the usage, and either what it does (its exit status)
// or, for a switch, what it turns on. A switch goes before or after the other arguments, with
// A B C and with the options that take switches; alone, it starts the interactive program with
// what it turns on. Every other option is given alone.
struct CommandLineOption {
  std::string_view name;
  std::string_view help;
  int (*run)(StandardStreams streams, const Clock& clock, const PassOptions& options) = nullptr;
  bool takes_switches = false;
  bool PassOptions::*turns_on = nullptr;
};
std::span<const CommandLineOption> command_line_options();

}  // namespace qv
