#include "platform/terminal/posix_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef QV_SELECT_WAITS
#include <sys/select.h>
#endif
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// How long a stretch of output without a key wait may change the model before it reaches the screen.
constexpr auto frame_interval = std::chrono::milliseconds(50);
constexpr std::size_t read_size = 4096;
// How long a signal handler waits, each time, for the terminal to take its bytes: a terminal
// that stopped reading must not keep the program from ending.
constexpr int handler_patience_ms = 250;

// Bytes that switch the terminal's extras on and off.
constexpr std::string_view push_title = "\x1b[22;2t";
constexpr std::string_view pop_title = "\x1b[23;2t";
constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";
constexpr std::string_view protocol_query = "\x1b[?u";
constexpr std::string_view protocol_push = "\x1b[>1u";  // flag 1: Esc and Alt keys unambiguous
constexpr std::string_view protocol_pop = "\x1b[<u";
constexpr std::string_view plain_look = "\x1b[0m\x1b[?25h";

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

// What the signal handlers need, set up by the one PosixTerminal of the process.
struct SignalSide {
  int keyboard = -1;
  int screen = -1;
  int wake_read = -1;
  int wake_write = -1;
  termios saved{};
  termios raw{};
  Published published[2];
  volatile sig_atomic_t published_index = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t left = 0;
  bool handled[signal_slots] = {};
  struct sigaction previous[signal_slots] = {};
};
SignalSide side;

// Waits until one of `readers` has bytes (or its end), or `writer` takes bytes, or the timeout
// (-1: none) passes. Returns the count of ready descriptors, 0 on timeout, -1 on an error.
int wait_for(const int* readers, int reader_count, int writer, int timeout_ms) {
#ifdef QV_SELECT_WAITS
  // macOS's poll() does not take terminal devices (it reports POLLNVAL on /dev/tty); select() does.
  bool fits = writer < FD_SETSIZE;
  for (int i = 0; i < reader_count; ++i) fits = fits && readers[i] < FD_SETSIZE;
  if (fits) {
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int highest = -1;
    for (int i = 0; i < reader_count; ++i) {
      if (readers[i] < 0) continue;
      FD_SET(readers[i], &readable);
      highest = std::max(highest, readers[i]);
    }
    if (writer >= 0) {
      FD_SET(writer, &writable);
      highest = std::max(highest, writer);
    }
    timeval timeout{timeout_ms / 1000, static_cast<decltype(timeval::tv_usec)>((timeout_ms % 1000) * 1000)};
    return select(highest + 1, &readable, &writable, nullptr, timeout_ms < 0 ? nullptr : &timeout);
  }
#endif
  pollfd ready[3] = {};
  nfds_t count = 0;
  for (int i = 0; i < reader_count && count < 2; ++i) {
    if (readers[i] >= 0) ready[count++] = {readers[i], POLLIN, 0};
  }
  if (writer >= 0) ready[count++] = {writer, POLLOUT, 0};
  return poll(ready, count, timeout_ms);
}

// Async-signal-safe: writes everything, waiting for the terminal to take it; with patience
// (milliseconds, -1 for none) it gives up when one wait takes longer. False when the bytes did
// not all go.
bool write_fully(int descriptor, const char* bytes, std::size_t count, int patience_ms) {
  while (count > 0) {
    // Small pieces, each after the terminal says it takes bytes, never block a patient write for long.
    if (patience_ms >= 0 && wait_for(nullptr, 0, descriptor, patience_ms) <= 0) return false;
    const std::size_t piece = patience_ms >= 0 ? std::min<std::size_t>(count, 256) : count;
    const ssize_t written = write(descriptor, bytes, piece);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      if (patience_ms < 0) wait_for(nullptr, 0, descriptor, -1);
    } else if (written < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

void wake_main_loop() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(side.wake_write, &byte, 1);
}

const Published& current_bytes() {
  const Published& published = side.published[side.published_index];
  std::atomic_signal_fence(std::memory_order_acquire);
  return published;
}

// Async-signal-safe halves of leaving and re-entering the terminal. The modes go back first:
// they never wait, whatever happens to the bytes.
void leave_terminal(int patience_ms) {
  tcsetattr(side.keyboard, TCSANOW, &side.saved);
  side.left = 1;
  const Published& bytes = current_bytes();
  write_fully(side.screen, bytes.leave, bytes.leave_length, patience_ms);
}

void enter_terminal() {
  tcsetattr(side.keyboard, TCSANOW, &side.raw);
  const Published& bytes = current_bytes();
  write_fully(side.screen, bytes.enter, bytes.enter_length, handler_patience_ms);
  side.left = 0;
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
    if (side.handled[number]) sigaddset(&set, number);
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
  if (!side.left) leave_terminal(handler_patience_ms);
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
  side.continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

extern "C" void on_continue(int) {
  const int saved_errno = errno;
  if (side.left) {
    enter_terminal();
  } else {
    // Stopped without our handler (SIGSTOP): the shell may have put its own modes back meanwhile.
    tcsetattr(side.keyboard, TCSANOW, &side.raw);
  }
  side.continued = 1;
  wake_main_loop();
  errno = saved_errno;
}

extern "C" void on_resize(int) {
  const int saved_errno = errno;
  side.resized = 1;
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
    side.previous[number] = current;
    side.handled[number] = true;
  }
  for (const int number : own_signals) {
    sigaction(number, nullptr, &side.previous[number]);
    side.handled[number] = true;
  }
  for (int number = 1; number <= highest; ++number) {
    if (side.handled[number]) set_handler(number, on_terminate);
  }
  set_handler(SIGTSTP, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
}

void remove_handlers() {
  for (int number = 1; number < signal_slots; ++number) {
    if (!side.handled[number]) continue;
    sigaction(number, &side.previous[number], nullptr);
  }
  for (bool& handled : side.handled) handled = false;
}

termios raw_modes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void copy_into(char* target, std::size_t capacity, std::size_t& length, const std::string& bytes) {
  length = std::min(bytes.size(), capacity);
  std::memcpy(target, bytes.data(), length);
}

}  // namespace

bool open_terminal_streams(TerminalStreams& streams) {
  const int keyboard = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (keyboard < 0) return false;
  termios modes;
  if (tcgetattr(keyboard, &modes) != 0) {
    close(keyboard);
    return false;
  }
  streams.keyboard = keyboard;
  streams.screen_opened = false;
  if (isatty(STDOUT_FILENO)) {
    streams.screen = STDOUT_FILENO;
  } else if (isatty(STDERR_FILENO)) {
    streams.screen = STDERR_FILENO;
  } else {
    // A descriptor of its own, blocking, so the keyboard's non-blocking mode does not touch it.
    streams.screen = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    streams.screen_opened = streams.screen >= 0;
    if (streams.screen < 0) streams.screen = keyboard;
  }
  return true;
}

TerminalSize terminal_size(int descriptor) {
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

PosixTerminal::PosixTerminal(TerminalStreams streams)
    : streams_(streams),
      model_(terminal_size(streams.screen).columns, terminal_size(streams.screen).rows),
      screen_(terminal_size(streams.screen)) {
  model_.set_largest_window(32767, 32767);  // the model is ours: any size the program asks for
  int wake[2] = {-1, -1};
  if (pipe(wake) == 0) {
    for (const int end : wake) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    for (const int end : wake) fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  side.keyboard = streams_.keyboard;
  side.screen = streams_.screen;
  side.wake_read = wake[0];
  side.wake_write = wake[1];
  tcgetattr(streams_.keyboard, &side.saved);
  side.raw = raw_modes(side.saved);
  side.left = 0;
  publish_bytes();
  // TCSANOW, not TCSAFLUSH: keys typed before the start are kept.
  tcsetattr(streams_.keyboard, TCSANOW, &side.raw);
  install_handlers();
  // Goes out with the first frame, in the same write.
  outgoing_ = std::string(push_title) + std::string(paste_on) + std::string(protocol_query);
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  present();
  if (!side.left) leave_terminal(-1);
  {
    const SignalsHeld held;
    remove_handlers();
  }
  for (const int end : {side.wake_read, side.wake_write}) {
    if (end >= 0) close(end);
  }
  side.wake_read = side.wake_write = -1;
  if (streams_.screen_opened) close(streams_.screen);
  close(streams_.keyboard);
}

void PosixTerminal::write_row(Coord at, const Cell* cells, int count) {
  model_.write_row(at, cells, count);
  present_if_due();
}

void PosixTerminal::scroll_up(Cell fill) {
  model_.scroll_up(fill);
  present_if_due();
}

void PosixTerminal::fill_characters(std::uint8_t character, int count, Coord from) {
  model_.fill_characters(character, count, from);
  present_if_due();
}

void PosixTerminal::fill_attributes(std::uint8_t attribute, int count, Coord from) {
  model_.fill_attributes(attribute, count, from);
  present_if_due();
}

bool PosixTerminal::peek_input(InputRecord& record) {
  if (model_.queued_input() == 0 && !keyboard_gone_ && !restored_) read_keys();
  return model_.peek_input(record);
}

bool PosixTerminal::wait_for_input() {
  for (;;) {
    if (model_.queued_input() > 0) return true;
    if (restored_) return false;
    read_keys();
    if (model_.queued_input() > 0) return true;
    present();
    if (keyboard_gone_) return false;
    sleep_until_news();
  }
}

void PosixTerminal::sleep_until_news() {
  const int readers[] = {streams_.keyboard, side.wake_read};
  // No timeout while idle: only a pending Esc sequence or paste needs one.
  const int count = wait_for(readers, 2, -1, decoder_.quiet_time_ms());
  if (count == 0) {
    decoded_.clear();
    decoder_.expire(decoded_);
    for (const InputRecord& key : decoded_) model_.push_input(key);
    return;
  }
  if (count < 0) {
    if (errno != EINTR && errno != EAGAIN) keyboard_gone_ = true;
    return;
  }
  // The keyboard's bytes, or its end, are read by the caller's next look.
  char drained[64];
  while (side.wake_read >= 0 && read(side.wake_read, drained, sizeof drained) > 0) {
  }
}

bool PosixTerminal::read_keys() {
  char bytes[read_size];
  bool any = false;
  for (;;) {
    const ssize_t count = read(streams_.keyboard, bytes, sizeof bytes);
    if (count > 0) {
      any = true;
      take_bytes(bytes, static_cast<std::size_t>(count));
      // One read's worth at a time keeps the queue small, even under a huge paste.
      if (model_.queued_input() > 0) return true;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) keyboard_gone_ = true;  // hang-up, EOF, EIO
    return any;
  }
}

void PosixTerminal::take_bytes(const char* bytes, std::size_t count) {
  decoded_.clear();
  decoder_.feed(std::string_view(bytes, count), decoded_);
  for (const InputRecord& key : decoded_) model_.push_input(key);
  if (decoder_.take_keyboard_protocol_reply() && !protocol_pushed_) {
    protocol_pushed_ = true;
    outgoing_ += protocol_push;
    flush();
    publish_bytes();
  }
}

void PosixTerminal::present() {
  take_signal_news();
  changed_since_.reset();
  outgoing_ += screen_.frame(model_);
  flush();
  if (screen_.hand_over() != published_hand_over_) publish_bytes();
}

void PosixTerminal::present_if_due() {
  // A change after an idle spell waits for the frame the next key wait sends; only a long
  // stretch of output goes out meanwhile.
  const auto now = std::chrono::steady_clock::now();
  if (!changed_since_) {
    changed_since_ = now;
  } else if (now - *changed_since_ >= frame_interval) {
    present();
  }
}

void PosixTerminal::take_signal_news() {
  if (side.resized) {
    side.resized = 0;
    screen_.resize(terminal_size(streams_.screen));
  }
  if (side.continued) {
    side.continued = 0;
    screen_.invalidate();
  }
}

void PosixTerminal::flush() {
  if (screen_gone_ || outgoing_.empty()) {
    outgoing_.clear();
    return;
  }
  // One write per frame; the handled signals stay deliverable while the terminal makes it wait.
  if (!write_fully(streams_.screen, outgoing_.data(), outgoing_.size(), -1)) screen_gone_ = true;
  outgoing_.clear();
}

void PosixTerminal::publish_bytes() {
  published_hand_over_ = screen_.hand_over();
  std::string leave(plain_look);
  leave += paste_off;
  if (protocol_pushed_) leave += protocol_pop;
  leave += pop_title;
  // The last screen stays whole; the shell's prompt starts where the program's cursor stands.
  leave += published_hand_over_;
  std::string enter(push_title);
  enter += paste_on;
  if (protocol_pushed_) enter += protocol_push;
  const int next = 1 - side.published_index;
  Published& bytes = side.published[next];
  copy_into(bytes.leave, sizeof bytes.leave, bytes.leave_length, leave);
  copy_into(bytes.enter, sizeof bytes.enter, bytes.enter_length, enter);
  std::atomic_signal_fence(std::memory_order_release);
  side.published_index = next;
}

}  // namespace qv
