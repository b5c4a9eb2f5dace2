#include "platform/terminal/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// How often a long stretch of output without a key wait still reaches the screen.
constexpr auto frame_interval = std::chrono::milliseconds(50);
constexpr std::size_t read_size = 4096;

// Bytes that switch the terminal's extras on and off.
constexpr std::string_view push_title = "\x1b[22;2t";
constexpr std::string_view pop_title = "\x1b[23;2t";
constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";
constexpr std::string_view protocol_query = "\x1b[?u";
constexpr std::string_view protocol_push = "\x1b[>1u";  // flag 1: Esc and Alt keys unambiguous
constexpr std::string_view protocol_pop = "\x1b[<u";
constexpr std::string_view plain_look = "\x1b[0m\x1b[?25h";

// Every signal whose default action ends the process, so that none leaves the terminal raw:
// the requests to end, the timers and limits, and the faults.
constexpr int terminating_signals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGINT,  SIGUSR1, SIGUSR2, SIGALRM,
                                       SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS,
                                       SIGFPE,  SIGILL,    SIGTRAP, SIGSYS};
constexpr int handled_signals[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGINT,  SIGUSR1, SIGUSR2, SIGALRM,
                                   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV, SIGBUS,
                                   SIGFPE,    SIGILL,  SIGTRAP, SIGSYS,  SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t handled_count = std::size(handled_signals);

// What the signal handlers need, set up by the one PosixTerminal of the process. Handlers only
// read it, apart from the flags, and the main code changes it with the signals blocked.
struct SignalSide {
  int keyboard = -1;
  int screen = -1;
  int wake_read = -1;
  int wake_write = -1;
  termios saved{};
  termios raw{};
  char leave[192] = {};
  std::size_t leave_length = 0;
  char enter[32] = {};
  std::size_t enter_length = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t left = 0;
  struct sigaction previous[handled_count] = {};
};
SignalSide side;

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int number : handled_signals) sigaddset(&set, number);
  return set;
}

// Blocks the handled signals for its lifetime, so a handler never sees half a frame or half an update.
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

// Async-signal-safe: writes everything unless the terminal is gone; false then.
bool write_fully(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd ready{descriptor, POLLOUT, 0};
      poll(&ready, 1, -1);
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

// Async-signal-safe halves of leaving and re-entering the terminal.
void leave_terminal() {
  write_fully(side.screen, side.leave, side.leave_length);
  tcsetattr(side.keyboard, TCSANOW, &side.saved);
  side.left = 1;
}

void enter_terminal() {
  tcsetattr(side.keyboard, TCSANOW, &side.raw);
  write_fully(side.screen, side.enter, side.enter_length);
  side.left = 0;
}

void set_handler(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_set();
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

extern "C" void on_terminate(int number) {
  leave_terminal();
  // Ends the process by the signal itself once this handler returns, so the parent sees it.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(number, &default_action, nullptr);
  raise(number);
}

extern "C" void on_stop(int) {
  const int saved_errno = errno;
  leave_terminal();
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
  for (std::size_t i = 0; i < handled_count; ++i) sigaction(handled_signals[i], nullptr, &side.previous[i]);
  for (const int number : terminating_signals) {
    // A signal the parent set to be ignored stays ignored (nohup, for instance).
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    if (current.sa_handler != SIG_IGN) set_handler(number, on_terminate);
  }
  set_handler(SIGTSTP, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
}

void remove_handlers() {
  for (std::size_t i = 0; i < handled_count; ++i) sigaction(handled_signals[i], &side.previous[i], nullptr);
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
      screen_(terminal_size(streams.screen)),
      last_frame_(std::chrono::steady_clock::now()) {
  model_.set_largest_window(32767, 32767);  // the model is ours: any size the program asks for
  int wake[2] = {-1, -1};
  if (pipe(wake) == 0) {
    for (const int end : wake) fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    for (const int end : wake) fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  {
    const SignalsHeld held;
    side.keyboard = streams_.keyboard;
    side.screen = streams_.screen;
    side.wake_read = wake[0];
    side.wake_write = wake[1];
    tcgetattr(streams_.keyboard, &side.saved);
    side.raw = raw_modes(side.saved);
    side.left = 0;
    // TCSANOW, not TCSAFLUSH: keys typed before the start are kept.
    tcsetattr(streams_.keyboard, TCSANOW, &side.raw);
    install_handlers();
  }
  publish_leave_bytes();
  send(std::string(push_title) + std::string(paste_on) + std::string(protocol_query));
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  present();
  {
    const SignalsHeld held;
    if (!side.left) leave_terminal();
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
  pollfd ready[2] = {{streams_.keyboard, POLLIN, 0}, {side.wake_read, POLLIN, 0}};
  // No timeout while idle: only a pending Esc sequence or paste needs one.
  const int count = poll(ready, side.wake_read >= 0 ? 2 : 1, decoder_.quiet_time_ms());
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
  if (ready[1].revents & POLLIN) {
    char drained[64];
    while (read(side.wake_read, drained, sizeof drained) > 0) {
    }
  }
  const bool hung_up = (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  if (hung_up && !read_keys()) keyboard_gone_ = true;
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
    send(std::string(protocol_push));
    publish_leave_bytes();
  }
}

void PosixTerminal::present() {
  take_signal_news();
  last_frame_ = std::chrono::steady_clock::now();
  const int rows_before = screen_.drawn_rows();
  const std::string frame = screen_.frame(model_);
  if (!frame.empty()) send(frame);
  if (screen_.drawn_rows() != rows_before) publish_leave_bytes();
}

void PosixTerminal::present_if_due() {
  if (std::chrono::steady_clock::now() - last_frame_ >= frame_interval) present();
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

void PosixTerminal::send(const std::string& bytes) {
  if (screen_gone_ || bytes.empty()) return;
  const SignalsHeld held;
  if (!write_fully(streams_.screen, bytes.data(), bytes.size())) screen_gone_ = true;
}

void PosixTerminal::publish_leave_bytes() {
  std::string leave(plain_look);
  leave += paste_off;
  if (protocol_pushed_) leave += protocol_pop;
  leave += pop_title;
  if (const int rows = screen_.drawn_rows(); rows > 0) {
    // The last screen stays; the shell's prompt starts on the row below it.
    leave += "\x1b[" + std::to_string(rows) + ";1H\r\n";
  }
  std::string enter(push_title);
  enter += paste_on;
  if (protocol_pushed_) enter += protocol_push;
  const SignalsHeld held;
  copy_into(side.leave, sizeof side.leave, side.leave_length, leave);
  copy_into(side.enter, sizeof side.enter, side.enter_length, enter);
}

}  // namespace qv
