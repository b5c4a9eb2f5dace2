#include "platform/terminal/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;

// In place of a stop signal: the user types Ctrl+Z, the suspend key of the terminal's modes.
constexpr int typed_ctrl_z = 0;

// A pseudo-terminal: the test plays the terminal on the master side, the device gets the slave.
class PosixTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    set_size(100, 30);
    probe_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe_, 0);
    ASSERT_EQ(tcgetattr(probe_, &original_), 0);
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(probe_);
  }

  // The streams the program would open: the keyboard non-blocking, the screen a blocking one.
  TerminalStreams streams() const {
    TerminalStreams streams;
    streams.keyboard = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    streams.screen = open(slave_name_.c_str(), O_WRONLY | O_NOCTTY);
    streams.screen_opened = true;
    return streams;
  }

  void type(std::string_view bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // What the device sent to the terminal, read until the expected bytes are there; a failure
  // here when they do not come within 5 s.
  std::string read_until(std::string_view expected) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (shown_.find(expected) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the terminal never got " << testing::PrintToString(std::string(expected))
                      << "; it got " << testing::PrintToString(shown_);
        break;
      }
      read_for(50ms);
    }
    return shown_;
  }

  // Takes what the device sends during the given time.
  void read_for(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
      pollfd ready{master_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      if (poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char bytes[4096];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count > 0) shown_.append(bytes, static_cast<std::size_t>(count));
    }
  }

  termios modes() const {
    termios now{};
    tcgetattr(probe_, &now);
    return now;
  }

  // A device waiting for keys in a child process, stopped by the given signal once it has drawn,
  // or by Ctrl+Z typed on the terminal when the signal is 0.
  pid_t start_stopped_child(int stop);
  // Continues it and takes its redraw, which ends by showing the cursor.
  void continue_child(pid_t child) {
    shown_.clear();
    kill(child, SIGCONT);
    read_until("\x1b[?25h");
  }
  void set_size(unsigned short columns, unsigned short rows) const {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  void end_child(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
  }

  int master_ = -1;
  int probe_ = -1;
  std::string slave_name_;
  termios original_{};
  std::string shown_;
};

std::string describe_keys(const std::vector<InputRecord>& records) {
  std::string out;
  for (const InputRecord& record : records) {
    out += (record.key.key_down ? "+" : "-") + std::to_string(record.key.character) + "/" +
           std::to_string(record.key.scan_code) + " ";
  }
  return out;
}

std::vector<InputRecord> take_all(PosixTerminal& terminal) {
  std::vector<InputRecord> records;
  InputRecord record;
  while (terminal.peek_input(record)) {
    records.push_back(record);
    terminal.remove_input();
  }
  return records;
}

// Which terminal is nearest, told by the environment: GNU screen erases in its own colours.
TEST(TerminalErasing, GnuScreenNearestErasesInItsDefaultColours) {
  const struct {
    const char* term;
    const char* sty;
    const char* tmux;
    Erasing erasing;
  } cases[] = {
      {"xterm-256color", nullptr, nullptr, Erasing::in_current_colours},
      {"tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", Erasing::in_current_colours},
      {"screen", nullptr, "/tmp/tmux-0/default,1,0", Erasing::in_current_colours},  // tmux's older default
      {"screen", "12.pts-1.host", nullptr, Erasing::in_default_colours},
      {"screen.xterm-256color", "12.pts-1.host", nullptr, Erasing::in_default_colours},
      {"xterm-256color", "12.pts-1.host", nullptr, Erasing::in_default_colours},  // set by the user's screenrc
      {"screen", "12.pts-1.host", "/tmp/tmux-0/default,1,0", Erasing::in_default_colours},  // screen inside tmux
      {"tmux-256color", "12.pts-1.host", "/tmp/tmux-0/default,1,0", Erasing::in_current_colours},  // tmux inside screen
      {nullptr, "", nullptr, Erasing::in_current_colours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " STY=" + (c.sty ? c.sty : "-") +
                 " TMUX=" + (c.tmux ? c.tmux : "-"));
    EXPECT_EQ(terminal_erasing(c.term, c.sty, c.tmux), c.erasing);
  }
}

// Terminals built on VTE push a cleared screen into their scrollback themselves; a multiplexer
// started in one inherits VTE_VERSION but not that.
TEST(TerminalScrollback, ClearKeepsTheScreenInScrollbackOnlyInVteItself) {
  const struct {
    const char* vte_version;
    const char* term;
    const char* sty;
    const char* tmux;
    bool keeps;
  } cases[] = {
      {"7000", "xterm-256color", nullptr, nullptr, true},
      {"6003", nullptr, nullptr, nullptr, true},
      {nullptr, "xterm-256color", nullptr, nullptr, false},
      {"", "xterm-256color", nullptr, nullptr, false},
      {"7000", "tmux-256color", nullptr, "/tmp/tmux-0/default,1,0", false},
      {"7000", "xterm-256color", nullptr, "/tmp/tmux-0/default,1,0", false},  // TERM set by the user's tmux.conf
      {"7000", "screen.xterm-256color", "12.pts-1.host", nullptr, false},
      {"7000", "screen-256color", nullptr, nullptr, false},  // a multiplexer whose variable sudo dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("VTE_VERSION=") + (c.vte_version ? c.vte_version : "-") + " TERM=" +
                 (c.term ? c.term : "-") + " STY=" + (c.sty ? c.sty : "-") + " TMUX=" + (c.tmux ? c.tmux : "-"));
    EXPECT_EQ(erasing_keeps_the_screen_in_scrollback(c.vte_version, c.term, c.sty, c.tmux), c.keeps);
  }
}

// Sets an environment variable for its lifetime (none: unset), then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (before_) setenv(name_, before_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// The user's rows reach the scrollback once: through the program's line feeds before its first
// clear, or, in a VTE terminal, through the clear alone.
TEST_F(PosixTerminalTest, LineFeedsBeforeTheFirstClearExceptWhereTheClearKeepsTheRows) {
  for (const char* vte_version : {static_cast<const char*>(nullptr), "7000"}) {
    SCOPED_TRACE(vte_version ? "VTE_VERSION set" : "no VTE_VERSION");
    const ScopedVariable vte("VTE_VERSION", vte_version);
    const ScopedVariable term("TERM", "xterm-256color");
    const ScopedVariable sty("STY", nullptr);
    const ScopedVariable tmux("TMUX", nullptr);
    shown_.clear();
    PosixTerminal terminal(streams());
    terminal.restore();
    read_until("\x1b[2J");
    const std::string before_clear = shown_.substr(0, shown_.find("\x1b[2J"));
    // The terminal's own output processing makes each line feed CR LF.
    const auto line_feeds = std::count(before_clear.begin(), before_clear.end(), '\n');
    EXPECT_EQ(line_feeds, vte_version ? 0 : 29) << testing::PrintToString(before_clear);
    read_until("\x1b[?2004l");
  }
}

TEST_F(PosixTerminalTest, RawKeysWhileRunningAndTheModesPutBackAfter) {
  PosixTerminal terminal(streams());
  const termios raw = modes();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "no echo, no lines, Ctrl+C is a key";
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u) << "Ctrl+S and Enter arrive as they are";
  EXPECT_EQ(raw.c_oflag, original_.c_oflag) << "output processing is left alone";
  terminal.restore();
  const termios after = modes();
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  EXPECT_EQ(after.c_cflag, original_.c_cflag);
}

TEST_F(PosixTerminalTest, ModelStartsAtTheTerminalSize) {
  PosixTerminal terminal(streams());
  BufferInfo info;
  ASSERT_TRUE(terminal.buffer_info(info));
  EXPECT_EQ(info.columns, 100);
  EXPECT_EQ(info.rows, 30);
  EXPECT_TRUE(terminal.set_buffer_size(100, 300)) << "the model takes any size the program asks for";
  EXPECT_TRUE(terminal.set_window({0, 0, 79, 24}));
  EXPECT_TRUE(terminal.set_buffer_size(80, 25));
}

TEST_F(PosixTerminalTest, TerminalBytesArriveAsKeyRecords) {
  PosixTerminal terminal(streams());
  type("a\x1b[A\x03");
  ASSERT_TRUE(terminal.wait_for_input());
  EXPECT_EQ(describe_keys(take_all(terminal)), "+97/30 -97/30 +0/72 -0/72 +3/46 -3/46 ");
}

TEST_F(PosixTerminalTest, LoneEscArrivesAfterAShortQuietTime) {
  PosixTerminal terminal(streams());
  type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(terminal.wait_for_input());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(describe_keys(take_all(terminal)), "+27/1 -27/1 ");
  EXPECT_LT(waited, 2s);
}

TEST_F(PosixTerminalTest, KeysTypedBeforeTheStartAreKept) {
  type("7");
  PosixTerminal terminal(streams());
  ASSERT_TRUE(terminal.wait_for_input());
  EXPECT_EQ(describe_keys(take_all(terminal)), "+55/8 -55/8 ");
}

TEST_F(PosixTerminalTest, FrameGoesOutBeforeTheWaitBlocks) {
  PosixTerminal terminal(streams());
  const Cell cells[] = {{'o', 14}, {'k', 14}};
  terminal.write_row({3, 2}, cells, 2);
  terminal.set_cursor_position({5, 2});
  std::thread typist([this] {
    read_until("ok");
    type("x");
  });
  ASSERT_TRUE(terminal.wait_for_input());
  typist.join();
  EXPECT_LT(shown_.find("\x1b[?2004h"), shown_.find("\x1b[2J")) << "bracketed paste on, before the first frame";
  EXPECT_LT(shown_.find("\x1b[?u"), shown_.find("\x1b[2J")) << "the keyboard protocol asked for";
  EXPECT_NE(shown_.find("\x1b[2J"), std::string::npos) << "the first frame clears the terminal";
  EXPECT_NE(shown_.find("\x1b[93mok"), std::string::npos) << "yellow, on the black of the clear";
}

// Whatever the user had on the rows above the one the program starts on goes into the scrollback
// before the first clear: line feeds from that row to the bottom one, 30 - 1 of them, scroll it
// up; the program's own frames never scroll.
TEST_F(PosixTerminalTest, FirstClearComesAfterTheUsersRowsAreScrolledOff) {
  PosixTerminal terminal(streams());
  std::thread typist([this] {
    read_until("\x1b[2J");
    type("x");
  });
  ASSERT_TRUE(terminal.wait_for_input());
  typist.join();
  terminal.restore();
  const std::string shown = read_until("\x1b[?2004l");
  const std::size_t clear = shown.find("\x1b[2J");
  EXPECT_EQ(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(clear), '\n'), 29);
  EXPECT_EQ(std::count(shown.begin() + static_cast<std::ptrdiff_t>(clear), shown.end(), '\n'), 0);
}

TEST_F(PosixTerminalTest, KeyboardGoneEndsTheWait) {
  PosixTerminal terminal(streams());
  close(master_);
  master_ = -1;
  EXPECT_FALSE(terminal.wait_for_input());
  EXPECT_FALSE(terminal.wait_for_input()) << "and every later one";
}

// A keyboard descriptor past what select() takes (a process that inherited a thousand open
// files). Where waits use select(), as on macOS, whose poll() refuses terminals, the wait is an
// error that ends the program, never a poll() that would spin; elsewhere poll() waits as usual.
TEST_F(PosixTerminalTest, KeyboardPastSelectsDescriptorSetsNeverSpins) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit before = limit;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < FD_SETSIZE + 64) {
    GTEST_SKIP() << "no room for a descriptor past FD_SETSIZE";
  }
  limit.rlim_cur = FD_SETSIZE + 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  TerminalStreams high = streams();
  const int moved = fcntl(high.keyboard, F_DUPFD_CLOEXEC, FD_SETSIZE + 10);
  ASSERT_GE(moved, FD_SETSIZE);
  close(high.keyboard);
  high.keyboard = moved;
  {
    PosixTerminal terminal(high);
    std::thread typist([this] {
      std::this_thread::sleep_for(200ms);
      type("7");
    });
    const auto start = std::chrono::steady_clock::now();
#ifdef QV_SELECT_WAITS
    EXPECT_FALSE(terminal.wait_for_input()) << "select() cannot wait for it: an error, not a busy poll()";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms) << "at once, not when the key comes";
#else
    ASSERT_TRUE(terminal.wait_for_input());
    EXPECT_EQ(describe_keys(take_all(terminal)), "+55/8 -55/8 ");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "a real wait for the key";
#endif
    typist.join();
  }
  setrlimit(RLIMIT_NOFILE, &before);
}

TEST_F(PosixTerminalTest, KeyboardProtocolIsPushedWhenAnsweredAndPoppedAtTheEnd) {
  PosixTerminal terminal(streams());
  type("\x1b[?0u" "\x1b[27u");
  ASSERT_TRUE(terminal.wait_for_input());
  EXPECT_EQ(describe_keys(take_all(terminal)), "+27/1 -27/1 ");
  read_until("\x1b[>1u");
  terminal.restore();
  read_until("\x1b[<u");
  EXPECT_NE(shown_.find("\x1b[>1u"), std::string::npos);
  EXPECT_NE(shown_.find("\x1b[<u"), std::string::npos);
}

TEST_F(PosixTerminalTest, EndLeavesTheWholeScreenAndThePromptWhereTheCursorStands) {
  PosixTerminal terminal(streams());
  ASSERT_TRUE(terminal.set_buffer_size(100, 30));
  const Cell cell{'Z', 15};
  terminal.write_row({0, 0}, &cell, 1);
  terminal.set_cursor_position({0, 11});
  terminal.restore();
  const std::string shown = read_until("\x1b[12H");
  const std::size_t z = shown.find("Z");
  const std::size_t leave = shown.find("\x1b[0m\x1b[?25h", z);
  ASSERT_NE(z, std::string::npos) << "the last frame goes out";
  ASSERT_NE(leave, std::string::npos) << "default colours and a visible cursor after it";
  EXPECT_NE(shown.find("\x1b[?2004l", leave), std::string::npos) << "bracketed paste off";
  EXPECT_TRUE(shown.ends_with("\x1b[12H\x1b[J"))
      << "the prompt starts on row 12, where the cursor stands, nothing scrolls, and from there down the "
         "terminal's default colours show";
  EXPECT_EQ(shown.find("\x1b[2J", leave), std::string::npos) << "the screen is not cleared";
}

TEST_F(PosixTerminalTest, WindowSizeSignalRedrawsEverythingOnlyWhenTheSizeChanged) {
  const struct {
    const char* name;
    unsigned short columns, rows;
    bool redrawn;
  } cases[] = {{"the same size", 100, 30, false}, {"another size", 60, 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    PosixTerminal terminal(streams());
    const Cell cell{'Q', 7};
    terminal.write_row({0, 0}, &cell, 1);
    std::thread typist([this, &c] {
      read_until("Q");
      shown_.clear();
      winsize size{};
      size.ws_col = c.columns;
      size.ws_row = c.rows;
      ioctl(master_, TIOCSWINSZ, &size);
      raise(SIGWINCH);  // the test process is not the terminal's foreground group, so it sends its own
      if (c.redrawn) read_until("Q");
      else read_for(100ms);
      type("x");
    });
    ASSERT_TRUE(terminal.wait_for_input());
    typist.join();
    terminal.restore();  // the last frame: it carries a redraw the signal asked for, if any
    read_until("\x1b[?2004l");
    EXPECT_EQ(shown_.find("\x1b[2J") != std::string::npos, c.redrawn) << "clear";
    EXPECT_EQ(shown_.find("Q") != std::string::npos, c.redrawn) << "redraw";
  }
}

// Runs a device in a child process that waits for keys, until a signal arrives. Its screen holds
// W at the top-left of the 100 x 30 terminal and the cursor on row 29, column 6.
pid_t start_waiting_child(const TerminalStreams& streams) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group of its own with its parent outside: not orphaned, so it can be stopped
    PosixTerminal terminal(streams);
    const Cell cell{'W', 7};
    terminal.write_row({0, 0}, &cell, 1);
    terminal.set_cursor_position({5, 28});
    while (terminal.wait_for_input()) take_all(terminal);
    _exit(3);
  }
  close(streams.keyboard);  // the child has its own copies
  close(streams.screen);
  return child;
}

pid_t PosixTerminalTest::start_stopped_child(int stop) {
  shown_.clear();
  const pid_t child = start_waiting_child(streams());
  if (child <= 0) return child;
  read_until("W");
  if (stop == typed_ctrl_z) type("\x1A");
  else kill(child, stop);
  // Waits for the stop, up to 5 s: a child that never stops is a failure, not a hang.
  int status = 0;
  pid_t changed = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (changed == 0 && std::chrono::steady_clock::now() < deadline) {
    changed = waitpid(child, &status, WUNTRACED | WNOHANG);
    if (changed == 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(changed, child);
  EXPECT_TRUE(changed == child && WIFSTOPPED(status)) << "the program stopped";
  return child;
}

// Every signal whose default action ends the process, the real-time ones included.
std::vector<int> terminating_signals() {
  std::vector<int> numbers = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGALRM, SIGABRT, SIGSEGV, SIGPIPE};
#ifdef __linux__
  numbers.push_back(SIGIO);  // ignored by default on the BSDs
#endif
#ifdef SIGPWR
  numbers.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  numbers.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  numbers.push_back(SIGRTMIN);
  numbers.push_back(SIGRTMIN + 1);
  numbers.push_back(SIGRTMAX);
#endif
  return numbers;
}

TEST_F(PosixTerminalTest, TerminatingSignalPutsTheTerminalBackAndStillEndsTheProcess) {
  for (const int number : terminating_signals()) {
    SCOPED_TRACE(strsignal(number));
    shown_.clear();
    const TerminalStreams child_streams = streams();
    const pid_t child = start_waiting_child(child_streams);
    ASSERT_GT(child, 0);
    read_until("W");
    if (kill(child, number) != 0) {
      // Not every system can send every signal: qemu-user has no room for the last real-time ones.
      EXPECT_EQ(errno, EINVAL);
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
      read_until("\x1b[?2004l");
      continue;
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "the parent still sees the signal";
    read_until("\x1b[?2004l");
    EXPECT_NE(shown_.find("\x1b[0m\x1b[?25h", shown_.find("W")), std::string::npos);
    EXPECT_EQ(modes().c_lflag, original_.c_lflag);
  }
}

// Stopped at the key wait, by the program's own stop handling (SIGTSTP, or Ctrl+Z typed) or by one
// it cannot catch (SIGSTOP, after which the shell takes the terminal back with its own modes), and continued: the
// program redraws everything in raw modes again, for the terminal's size as it is then. A shell
// with job control takes the SIGWINCH of a resize made while the program is stopped.
TEST_F(PosixTerminalTest, StopAndContinueHandTheTerminalOverAndTakeItBack) {
  const struct {
    int stop;
    bool resized_while_stopped;
  } cases[] = {{SIGTSTP, false}, {SIGSTOP, false}, {typed_ctrl_z, false},
               {SIGTSTP, true},  {SIGSTOP, true},  {typed_ctrl_z, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stop == typed_ctrl_z ? "Ctrl+Z" : strsignal(c.stop)) +
                 (c.resized_while_stopped ? ", resized to 100 x 10 meanwhile" : ""));
    const pid_t child = start_stopped_child(c.stop);
    ASSERT_GT(child, 0);
    if (c.stop != SIGSTOP) {
      EXPECT_EQ(modes().c_lflag, original_.c_lflag) << "a stopped program leaves the shell its modes";
    } else {
      ASSERT_EQ(tcsetattr(probe_, TCSANOW, &original_), 0);
    }
    if (c.resized_while_stopped) set_size(100, 10);
    continue_child(child);
    EXPECT_NE(shown_.find("\x1b[2J"), std::string::npos) << "a full redraw";
    EXPECT_EQ(modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "keys raw again after fg";
    // 10 rows show the 10 down to the cursor's: W out of view, the cursor on the bottom row.
    const bool shows_top = shown_.find('W') != std::string::npos;
    EXPECT_EQ(shows_top, !c.resized_while_stopped) << testing::PrintToString(shown_);
    EXPECT_NE(shown_.find(c.resized_while_stopped ? "\x1b[10;6H" : "\x1b[29;6H"), std::string::npos)
        << testing::PrintToString(shown_);
    end_child(child);
    set_size(100, 30);
  }
}

// The cursor is set to a colour that shows on the program's black while it runs, and the terminal
// gets its own cursor colour back whenever it gets the terminal back: at the end, at an ending
// signal, while stopped; a continue sets the program's colour again.
TEST_F(PosixTerminalTest, CursorColourWhileRunningAndTheTerminalsOwnAtEveryEnding) {
  const std::string program_colour = "\x1b]12;rgb:c0/c0/c0\a";
  const std::string own_colour = "\x1b]112\a";
  {
    SCOPED_TRACE("the end");
    shown_.clear();
    PosixTerminal terminal(streams());
    const Cell cell{'W', 7};
    terminal.write_row({0, 0}, &cell, 1);
    terminal.restore();
    read_until("\x1b[?2004l");
    const std::size_t set = shown_.find(program_colour);
    ASSERT_NE(set, std::string::npos);
    EXPECT_LT(set, shown_.find('W')) << "before the first frame";
    EXPECT_NE(shown_.find(own_colour, shown_.find('W')), std::string::npos) << "given back after the last";
  }
  for (const int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    shown_.clear();
    const pid_t child = start_waiting_child(streams());
    ASSERT_GT(child, 0);
    read_until("W");
    EXPECT_NE(shown_.find(program_colour), std::string::npos);
    kill(child, number);
    waitpid(child, nullptr, 0);
    read_until(own_colour);
  }
  for (const int stop : {SIGTSTP, typed_ctrl_z}) {
    SCOPED_TRACE(stop == typed_ctrl_z ? "Ctrl+Z" : "SIGTSTP");
    const pid_t child = start_stopped_child(stop);
    ASSERT_GT(child, 0);
    read_until(own_colour);
    EXPECT_EQ(shown_.find(program_colour, shown_.find(own_colour)), std::string::npos) << "not set again while stopped";
    continue_child(child);
    EXPECT_NE(shown_.find(program_colour), std::string::npos) << "set again at fg";
    end_child(child);
    read_until(own_colour);  // and at the end, before the next case starts
  }
}

// Fills a pipe that nobody reads: the screen of a terminal that stopped taking bytes.
TEST_F(PosixTerminalTest, TerminalThatStopsReadingDoesNotHoldTheEndingSignalsBack) {
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(number));
    int screen[2];
    ASSERT_EQ(pipe(screen), 0);
    TerminalStreams hung = streams();
    close(hung.screen);
    hung.screen = screen[1];
    const pid_t child = fork();
    if (child == 0) {
      close(screen[0]);
      PosixTerminal terminal(hung);
      // Frames without end, every cell changing colour each time, so the pipe fills up.
      std::vector<Cell> row(80);
      for (int round = 0;; ++round) {
        for (int x = 0; x < 80; ++x) row[static_cast<std::size_t>(x)] = {'#', static_cast<std::uint8_t>((x + round) % 7 + 1)};
        for (int y = 0; y < 25; ++y) terminal.write_row({0, y}, row.data(), 80);
      }
    }
    close(hung.keyboard);
    close(hung.screen);
    // The pipe is full when what waits in it stops growing.
    int waiting = -1;
    int same = 0;
    for (int look = 0; look < 200 && same < 10; ++look) {
      std::this_thread::sleep_for(50ms);
      int now = 0;
      ioctl(screen[0], FIONREAD, &now);
      same = now == waiting && now > 0 ? same + 1 : 0;
      waiting = now;
    }
    EXPECT_EQ(same, 10) << "the pipe never filled up";
    kill(child, number);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && ended == 0; ++i) {
      std::this_thread::sleep_for(50ms);
      ended = waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
      ADD_FAILURE() << "the program still runs 5 s after the signal";
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number);
      EXPECT_EQ(modes().c_lflag, original_.c_lflag) << "the modes are back, though the bytes could not go";
    }
    close(screen[0]);
    tcsetattr(probe_, TCSANOW, &original_);
  }
}

// The program's streams as it finds them in a process of its own whose controlling terminal is
// the pseudo-terminal, with standard output and standard error redirected as given.
struct FoundStreams {
  bool found = false;
  bool screen_is_terminal = false;
  bool screen_is_its_own = false;
  bool screen_blocks = false;
  bool keyboard_does_not_block = false;
};

FoundStreams find_streams(const std::string& terminal, bool redirect_output, bool with_terminal) {
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    setsid();  // no controlling terminal ...
    if (with_terminal) {
      const int controlling = open(terminal.c_str(), O_RDWR);  // ... until it opens one
      ioctl(controlling, TIOCSCTTY, 0);
      dup2(controlling, STDERR_FILENO);
      dup2(controlling, STDOUT_FILENO);
      close(controlling);
    }
    if (redirect_output) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      close(null);
    }
    TerminalStreams streams;
    FoundStreams found;
    found.found = open_terminal_streams(streams);
    if (found.found) {
      found.screen_is_terminal = isatty(streams.screen) == 1;
      found.screen_is_its_own = streams.screen_opened && streams.screen != streams.keyboard &&
                                streams.screen != STDOUT_FILENO && streams.screen != STDERR_FILENO;
      found.screen_blocks = (fcntl(streams.screen, F_GETFL) & O_NONBLOCK) == 0;
      found.keyboard_does_not_block = (fcntl(streams.keyboard, F_GETFL) & O_NONBLOCK) != 0;
    }
    [[maybe_unused]] const ssize_t sent = write(report[1], &found, sizeof found);
    _exit(0);
  }
  close(report[1]);
  FoundStreams found;
  [[maybe_unused]] const ssize_t got = read(report[0], &found, sizeof found);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return found;
}

TEST_F(PosixTerminalTest, BothOutputsRedirectedDrawOnTheControllingTerminalItself) {
  const FoundStreams found = find_streams(slave_name_, true, true);
  ASSERT_TRUE(found.found);
  EXPECT_TRUE(found.screen_is_terminal);
  EXPECT_TRUE(found.screen_is_its_own) << "a descriptor opened for the screen";
  EXPECT_TRUE(found.screen_blocks) << "the screen does not share the keyboard's non-blocking mode";
  EXPECT_TRUE(found.keyboard_does_not_block);
}

TEST_F(PosixTerminalTest, NoControllingTerminalFindsNoStreams) {
  EXPECT_FALSE(find_streams(slave_name_, true, false).found);
}

}  // namespace
}  // namespace qv
