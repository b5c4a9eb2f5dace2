#pragma once
// Start-up and shutdown: the run-time state, the floating-point mode, and the run from the entry
// point to the exit code.
#include <cstdint>

#include "app/main_loop.h"
#include "platform/console_device.h"
#include "number/random.h"

namespace qv {

// Exit code when the program ends without Esc because the keyboard is gone.
constexpr int exit_code_keyboard_gone = 255;

// Loads the x87 control word: every exception masked, 64-bit significand, rounding to nearest with
// ties to even. The program's real arithmetic is the software extended real, which no control word
// touches, so the word changes no result; it is loaded where it is harmless (x86 with GCC or
// Clang) and nowhere else.
void load_floating_point_mode();

// Resets the random generator and the run-time error record and loads the floating-point mode:
// what the interactive program and the command line both need before any arithmetic.
void prepare_run_time();

// Everything between the entry point and the exit: resets the run-time state, reads the cursor
// shape, loads the floating-point mode and runs the main loop with `options`. Returns the exit code.
int run_program(ConsoleDevice& device, ConsoleWindowFrame& window_frame, const Clock& clock,
                const PassOptions& options = {});

}  // namespace qv
