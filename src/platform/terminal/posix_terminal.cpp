#include "platform/terminal/posix_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/posix_io.h"
#include "platform/terminal/posix_signals.h"

namespace qv {

namespace {

// How long a stretch of output without a key wait may change the model before it reaches the screen.
constexpr auto frame_interval = std::chrono::milliseconds(50);
constexpr std::size_t read_size = 4096;
// The model starts at the terminal's size, up to this many cells a side: the program makes it
// 80 x 25 before its first frame, and a huge window must not cost memory on the way there.
constexpr int largest_starting_side = 256;

// Bytes that switch the terminal's extras on and off.
constexpr std::string_view push_title = "\x1b[22;2t";
constexpr std::string_view pop_title = "\x1b[23;2t";
constexpr std::string_view paste_on = "\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";
constexpr std::string_view protocol_query = "\x1b[?u";
constexpr std::string_view protocol_push = "\x1b[>1u";  // flag 1: Esc and Alt keys unambiguous
constexpr std::string_view protocol_pop = "\x1b[<u";
constexpr std::string_view plain_look = "\x1b[0m\x1b[?25h";
// The cursor in the program's light grey, which shows on its black whatever the terminal's theme
// (a terminal that draws its cursor in its own foreground colour would hide it there), and the
// terminal's own cursor colour again.
constexpr std::string_view cursor_colour_on = "\x1b]12;rgb:c0/c0/c0\a";
constexpr std::string_view cursor_colour_off = "\x1b]112\a";
constexpr std::string_view erase_below = "\x1b[J";

termios raw_modes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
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

Erasing terminal_erasing(const char* term, const char* screen_session, const char* tmux_session) {
  if (screen_session == nullptr || *screen_session == '\0') return Erasing::in_current_colours;
  const bool screen_entry = term != nullptr && std::string_view(term).starts_with("screen");
  const bool in_tmux = tmux_session != nullptr && *tmux_session != '\0';
  return screen_entry || !in_tmux ? Erasing::in_default_colours : Erasing::in_current_colours;
}

bool erasing_keeps_the_screen_in_scrollback(const char* vte_version, const char* term, const char* screen_session,
                                            const char* tmux_session) {
  const auto set = [](const char* variable) { return variable != nullptr && *variable != '\0'; };
  const std::string_view term_name = term != nullptr ? term : "";
  const bool in_multiplexer = set(screen_session) || set(tmux_session) || term_name.starts_with("screen") ||
                              term_name.starts_with("tmux");
  return set(vte_version) && !in_multiplexer;
}

PosixTerminal::PosixTerminal(TerminalStreams streams) : PosixTerminal(streams, terminal_size(streams.screen)) {}

PosixTerminal::PosixTerminal(TerminalStreams streams, TerminalSize size)
    : streams_(streams),
      model_(std::min(size.columns, largest_starting_side), std::min(size.rows, largest_starting_side)),
      screen_(size, terminal_erasing(std::getenv("TERM"), std::getenv("STY"), std::getenv("TMUX"))) {
  model_.set_largest_window(32767, 32767);  // the model is ours: any size the program asks for
  SignalledTerminal terminal;
  terminal.keyboard = streams_.keyboard;
  terminal.screen = streams_.screen;
  tcgetattr(streams_.keyboard, &terminal.shell_modes);
  terminal.program_modes = raw_modes(terminal.shell_modes);
  // The raw modes read the shell's suspend key as a byte; the device stops the program on it.
  const cc_t suspend_key = terminal.shell_modes.c_cc[VSUSP];
  if (suspend_key != _POSIX_VDISABLE) decoder_.set_suspend_character(static_cast<std::uint8_t>(suspend_key));
  publish_exit_bytes();
  // TCSANOW, not TCSAFLUSH: keys typed before the start are kept.
  tcsetattr(streams_.keyboard, TCSANOW, &terminal.program_modes);
  install_signal_handlers(terminal);
  // Goes out with the first frame, in the same write. The line feeds, from the row the program
  // starts on down to the bottom row, scroll what the user had above that row into the
  // scrollback before the first clear, where many terminals drop a cleared screen's content.
  // A terminal that pushes a cleared screen into its scrollback gets none: they would add a
  // page of blank lines there.
  const bool clear_keeps_rows = erasing_keeps_the_screen_in_scrollback(std::getenv("VTE_VERSION"), std::getenv("TERM"),
                                                                       std::getenv("STY"), std::getenv("TMUX"));
  const int line_feeds = clear_keeps_rows ? 0 : std::max(size.rows - 1, 0);
  outgoing_ = std::string(push_title) + std::string(paste_on) + std::string(cursor_colour_on) +
              std::string(protocol_query) + std::string(static_cast<std::size_t>(line_feeds), '\n');
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  present();
  leave_terminal_at_end();
  remove_signal_handlers();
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
    wait_for_keys_or_signals();
  }
}

void PosixTerminal::wait_for_keys_or_signals() {
  const int readers[] = {streams_.keyboard, signal_wake_descriptor()};
  // No timeout while idle: only a pending Esc sequence or paste needs one.
  const int count = wait_for(readers, -1, decoder_.quiet_time_ms());
  if (count == 0) {
    decoded_.clear();
    decoder_.expire(decoded_);
    for (const InputRecord& key : decoded_) model_.push_input(key);
    return;
  }
  // The keyboard's bytes, or its end, are read by the caller's next look; the signals are taken
  // by the frame it sends before waiting again.
  if (count < 0 && errno != EINTR && errno != EAGAIN) keyboard_gone_ = true;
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
    publish_exit_bytes();
  }
  if (decoder_.take_suspend_request()) suspend();
}

void PosixTerminal::suspend() {
  // The terminal shows the program's latest screen while it is stopped; the stop handler gives
  // the shell its modes, and takes the terminal back and asks for a full redraw at fg.
  present();
  raise(SIGTSTP);
}

void PosixTerminal::present() {
  apply_pending_signals();
  changed_since_.reset();
  outgoing_ += screen_.frame(model_);
  flush();
  if (screen_.hand_over() != published_hand_over_) publish_exit_bytes();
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

void PosixTerminal::apply_pending_signals() {
  const PendingSignals pending = take_pending_signals();
  // A resize made while the program was stopped went to the shell: the size is read again.
  if (pending.resized || pending.continued) screen_.resize(terminal_size(streams_.screen));
  if (pending.continued) screen_.invalidate();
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

void PosixTerminal::publish_exit_bytes() {
  published_hand_over_ = screen_.hand_over();
  std::string leave(plain_look);
  leave += cursor_colour_off;
  leave += paste_off;
  if (protocol_pushed_) leave += protocol_pop;
  leave += pop_title;
  // The last screen stays whole; the shell's prompt starts where the program's cursor stands,
  // and from there down the terminal shows its own default colours again.
  leave += published_hand_over_;
  leave += erase_below;
  std::string enter(push_title);
  enter += paste_on;
  enter += cursor_colour_on;
  if (protocol_pushed_) enter += protocol_push;
  publish_signal_bytes(leave, enter);
}

}  // namespace qv
