// Entry point on Linux and macOS: the program on the controlling terminal, or with arguments
// the command line on the standard streams.
#include <unistd.h>

#include "platform/console_device.h"
#include "platform/terminal/posix_terminal.h"
#include "platform/system_clock.h"
#include "process/standard_streams.h"
#include "process/start_up.h"

int main(int argc, char** argv) {
  if (argc > 1) return qv::run_command_line_program(argc, argv);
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
    exit_code = qv::run_program(terminal, window_frame, clock);
  } catch (...) {
    terminal.restore();  // whatever goes wrong, the terminal is handed back first
    throw;
  }
  terminal.restore();
  return exit_code;
}
