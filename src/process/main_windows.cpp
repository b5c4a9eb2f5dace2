// Entry point on Windows: the program in the console it was started from, or with arguments
// the command line on the standard handles.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/system_clock.h"
#include "platform/windows/windows_console.h"
#include "process/standard_streams.h"
#include "process/start_up.h"

int main(int argc, char** argv) {
  // No arguments, or --passi alone: the interactive program.
  const std::optional<qv::PassOptions> options =
      qv::interactive_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) return qv::run_command_line_program(argc, argv);
  const qv::WindowsConsoleHandles handles = qv::open_console_handles();
  qv::WindowsConsole console(handles);
  qv::WindowsConsoleWindow window_frame(qv::windows_platform_id());
  const qv::SystemClock clock;
  const int exit_code = qv::run_program(console, window_frame, clock, *options);
  // The console keeps its modes, title, size, colours and screen: only the keyboard handle goes.
  CloseHandle(handles.keyboard);
  return exit_code;
}
