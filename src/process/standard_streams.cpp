#include "process/standard_streams.h"

#include <iostream>

#include "platform/system_clock.h"
#include "process/start_up.h"

namespace qv {

int run_command_line_on(int argc, char** argv, OutputStream& output, OutputStream& error) {
  prepare_run_time();
  std::ios_base::sync_with_stdio(false);  // standard input is read through std::cin alone
  const SystemClock clock;
  return run_command_line({argv + 1, argv + argc}, {std::cin, output, error}, clock);
}

}  // namespace qv
