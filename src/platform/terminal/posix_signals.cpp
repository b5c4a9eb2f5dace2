#include "platform/terminal/posix_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix_io.h"

namespace qv {

namespace {

// How long a signal handler waits, each time, for the terminal to take its bytes: a terminal
// that stopped reading must not keep the program from ending.
constexpr int handler_patience_ms = 250;

// Room for every signal number of the platforms this builds on (Linux has 64, the BSDs up to 128).
constexpr int signal_slots = 129;

// The bytes a signal handler sends when the program leaves the terminal and when it comes
// back. Two copies: the main code fills the one not in use and then switches, so a handler
// always finds a whole one.
struct Published {
  char leave[256] = {};
  std::size_t leave_length = 0;
  char enter[64] = {};
  std::size_t enter_length = 0;
};

// What the signal handlers need, set up by the one terminal device of the process.
struct SignalHandling {
  SignalledTerminal terminal;
  int wake_read = -1;
  int wake_write = -1;
  Published published[2];
  volatile sig_atomic_t published_index = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t left = 0;
  bool handled[signal_slots] = {};
  struct sigaction previous[signal_slots] = {};
};
SignalHandling handling;

void wake_main_loop() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(handling.wake_write, &byte, 1);
}

const Published& current_bytes() {
  const Published& published = handling.published[handling.published_index];
  std::atomic_signal_fence(std::memory_order_acquire);
  return published;
}

// Async-signal-safe halves of leaving and re-entering the terminal. The modes go back first:
// they never wait, whatever happens to the bytes.
void leave_terminal(int patience_ms) {
  tcsetattr(handling.terminal.keyboard, TCSANOW, &handling.terminal.shell_modes);
  handling.left = 1;
  const Published& bytes = current_bytes();
  write_fully(handling.terminal.screen, bytes.leave, bytes.leave_length, patience_ms);
}

void enter_terminal() {
  tcsetattr(handling.terminal.keyboard, TCSANOW, &handling.terminal.program_modes);
  const Published& bytes = current_bytes();
  write_fully(handling.terminal.screen, bytes.enter, bytes.enter_length, handler_patience_ms);
  handling.left = 0;
}

// Signals whose default action does not end the process: those that stop or continue it, those
// ignored by default, and those no handler can catch.
bool ends_the_process_by_default(int number) {
  switch (number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      break;
  }
#if defined(SIGINFO) && !defined(__linux__)
  if (number == SIGINFO) return false;  // the BSDs' status request
#endif
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
  if (number == SIGIO) return false;  // ignored by default there, unlike on Linux
#endif
#ifdef SIGTHR
  if (number == SIGTHR) return false;  // FreeBSD's thread library's own
#endif
#ifdef SIGLIBRT
  if (number == SIGLIBRT) return false;
#endif
  return true;
}

int highest_signal() {
  int highest = 31;
#ifdef NSIG
  highest = std::max(highest, NSIG - 1);
#endif
#ifdef SIGRTMAX
  highest = std::max(highest, static_cast<int>(SIGRTMAX));
#endif
  return std::min(highest, signal_slots - 1);
}

constexpr int own_signals[] = {SIGTSTP, SIGCONT, SIGWINCH};

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number < signal_slots; ++number) {
    if (handling.handled[number]) sigaddset(&set, number);
  }
  return set;
}

// Blocks the handled signals for its lifetime, so a handler never sees half an update. Never
// held across a wait for the terminal.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = handled_set();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void set_handler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_set();
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

extern "C" void on_terminate(int number) {
  if (!handling.left) leave_terminal(handler_patience_ms);
  // Ends the process by the signal itself once this handler returns, so the parent sees it.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(number, &default_action, nullptr);
  raise(number);
}

extern "C" void on_stop(int) {
  const int saved_errno = errno;
  leave_terminal(handler_patience_ms);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &default_action, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &stop, &previous);
  raise(SIGTSTP);  // stops here, unless the process group is orphaned: then it goes straight on
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  set_handler(SIGTSTP, on_stop);
  enter_terminal();
  handling.continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

extern "C" void on_continue(int) {
  const int saved_errno = errno;
  if (handling.left) {
    enter_terminal();
  } else {
    // Stopped without our handler (SIGSTOP): the shell may have put its own modes back meanwhile.
    tcsetattr(handling.terminal.keyboard, TCSANOW, &handling.terminal.program_modes);
  }
  handling.continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

extern "C" void on_resize(int) {
  const int saved_errno = errno;
  handling.resized = 1;
  wake_main_loop();
  errno = saved_errno;
}

void install_handlers() {
  const int highest = highest_signal();
  for (int number = 1; number <= highest; ++number) {
    if (!ends_the_process_by_default(number)) continue;
    struct sigaction current {};
    // Numbers the platform keeps for itself are refused here; a signal the parent set to be
    // ignored stays ignored (nohup, for instance).
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    handling.previous[number] = current;
    handling.handled[number] = true;
  }
  for (const int number : own_signals) {
    sigaction(number, nullptr, &handling.previous[number]);
    handling.handled[number] = true;
  }
  for (int number = 1; number <= highest; ++number) {
    if (handling.handled[number]) set_handler(number, on_terminate);
  }
  set_handler(SIGTSTP, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
}

void remove_handlers() {
  for (int number = 1; number < signal_slots; ++number) {
    if (!handling.handled[number]) continue;
    sigaction(number, &handling.previous[number], nullptr);
  }
  for (bool& handled : handling.handled) handled = false;
}

void copy_into(char* target, std::size_t capacity, std::size_t& length, std::string_view bytes) {
  length = std::min(bytes.size(), capacity);
  std::memcpy(target, bytes.data(), length);
}

}  // namespace

void install_signal_handlers(const SignalledTerminal& terminal) {
  int wake[2] = {-1, -1};
  if (pipe(wake) == 0) {
    for (const int end : wake) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    for (const int end : wake) fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  handling.terminal = terminal;
  handling.wake_read = wake[0];
  handling.wake_write = wake[1];
  handling.left = 0;
  install_handlers();
}

void remove_signal_handlers() {
  {
    const SignalsHeld held;
    remove_handlers();
  }
  for (const int end : {handling.wake_read, handling.wake_write}) {
    if (end >= 0) close(end);
  }
  handling.wake_read = handling.wake_write = -1;
}

void publish_signal_bytes(std::string_view leave, std::string_view enter) {
  const int next = 1 - handling.published_index;
  Published& bytes = handling.published[next];
  copy_into(bytes.leave, sizeof bytes.leave, bytes.leave_length, leave);
  copy_into(bytes.enter, sizeof bytes.enter, bytes.enter_length, enter);
  std::atomic_signal_fence(std::memory_order_release);
  handling.published_index = next;
}

void leave_terminal_at_end() {
  if (!handling.left) leave_terminal(-1);
}

int signal_wake_descriptor() { return handling.wake_read; }

PendingSignals take_pending_signals() {
  // Emptied first: a signal that comes after the flags are read leaves a byte for the next wait.
  char drained[64];
  while (handling.wake_read >= 0 && read(handling.wake_read, drained, sizeof drained) > 0) {
  }
  PendingSignals pending;
  if (handling.resized) {
    handling.resized = 0;
    pending.resized = true;
  }
  if (handling.continued) {
    handling.continued = 0;
    pending.continued = true;
  }
  return pending;
}

}  // namespace qv
