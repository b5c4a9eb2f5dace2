#pragma once
// The terminal device's signal handling: a signal that ends the program puts the terminal back
// first, a stop hands the terminal to the shell and a continue takes it again, and resizes and
// continues are kept pending until the device takes them at its next frame. One device per
// process uses it.
#include <termios.h>

#include <string_view>

namespace qv {

// The terminal the handlers look after: the keyboard whose modes they switch, the screen they
// write to, and the modes the shell had and the program's own.
struct SignalledTerminal {
  int keyboard = -1;
  int screen = -1;
  termios shell_modes{};
  termios program_modes{};
};

// What came in since the last look.
struct PendingSignals {
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT: the terminal may show anything and have any size
};

// Installs the handlers. The terminal must already be in the program's modes.
void install_signal_handlers(const SignalledTerminal& terminal);
// Puts back the handlers found at installation and closes the wake-up pipe.
void remove_signal_handlers();

// The bytes a handler writes when the program leaves the terminal (an ending signal, a stop)
// and when it takes it again (a continue). A handler always finds a whole pair.
void publish_signal_bytes(std::string_view leave, std::string_view enter);

// Puts the shell's modes back and writes the published leaving bytes, waiting as long as the
// terminal needs; nothing when a handler already did (the program is ending by a signal).
void leave_terminal_at_end();

// Readable whenever a resize or a continue came: a wait on the keyboard waits on this too.
int signal_wake_descriptor();
// Empties the wake-up pipe and takes what came.
PendingSignals take_pending_signals();

}  // namespace qv
