/*
 * Drops the program name from the arguments and runs the command line on the given streams with
 * the system clock.
 */
#include "process/standard_streams.h"

#include "platform/system_clock.h"
#include "process/start_up.h"

namespace qv {

int run_command_line_on(int argc, char** argv, StandardStreams streams) {
  prepare_run_time();
  const SystemClock clock;
  return run_command_line({argv + 1, argv + argc}, streams, clock);
}

}  // namespace qv
