/*
 * Readies the process for arithmetic and carries one interactive run to its exit code.
 * prepare_run_time resets the random state and the run-time error record and loads the
 * floating-point mode. run_program builds the console, reads its cursor shape and runs the main
 * loop, turning a closed keyboard into its own exit code instead of letting the exception escape.
 */
#include "process/start_up.h"

#include <cstdint>

#include "app/main_loop.h"
#include "console/console.h"
#include "input/keys.h"
#include "text/run_time_error.h"

namespace qv {

void load_floating_point_mode() {
#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
  // All six exceptions masked, 64-bit significand, round to nearest with ties to even.
  const std::uint16_t control_word = 0x133F;
  asm volatile("fldcw %0" : : "m"(control_word));
#endif
}

void prepare_run_time() {
  reset_random_state();
  clear_run_time_error();
  load_floating_point_mode();
}

int run_program(ConsoleDevice& device, ConsoleWindowFrame& window_frame, const Clock& clock,
                const PassOptions& options) {
  Console console{device, window_frame};
  read_cursor_shape(console);
  prepare_run_time();
  try {
    return main_loop(console, clock, options);
  } catch (const KeyboardClosed&) {
    return exit_code_keyboard_gone;
  }
}

}  // namespace qv
