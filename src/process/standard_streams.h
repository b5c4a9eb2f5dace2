#pragma once
// The command line on the process's own standard input, output and error.
#include "app/command_line.h"

namespace qv {

// Output to a terminal or console shows the pass's colours unless NO_COLOR is set; output to a
// pipe or file is plain UTF-8. Returns the exit status. One for each platform.
int run_command_line_program(int argc, char** argv);

// What both platforms' run_command_line_program do with their streams: the run-time set up and
// the clock of the machine.
int run_command_line_on(int argc, char** argv, StandardStreams streams);

}  // namespace qv
