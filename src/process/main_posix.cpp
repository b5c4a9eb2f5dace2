// Entry point on Linux and macOS: the program on the controlling terminal, or with arguments
// the command line on the standard streams.
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console_device.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/system_clock.h"
#include "process/standard_streams.h"
#include "process/start_up.h"

int main(int argc, char** argv) {
  // No arguments, or --passi alone: the interactive program.
  const std::optional<qv::PassOptions> options =
      qv::interactive_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) return qv::run_command_line_program(argc, argv);
  qv::TerminalStreams streams;
  if (!qv::open_terminal_streams(streams)) {
    static constexpr char message[] = "quintoravela: serve un terminale (needs a terminal)\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    return qv::exit_code_keyboard_gone;
  }
  qv::PosixTerminal terminal(streams);
  qv::SystemClock clock;
  qv::NoConsoleWindow window_frame;
  int exit_code = 0;
  try {
    exit_code = qv::run_program(terminal, window_frame, clock, *options);
  } catch (...) {
    terminal.restore();  // whatever goes wrong, the terminal is handed back first
    throw;
  }
  terminal.restore();
  return exit_code;
}
