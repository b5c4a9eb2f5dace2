#include "platform/terminal/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the test plays the terminal on the master side, the device gets the slave.
class PosixTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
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

  // What the device sent to the terminal, read until the expected bytes are there (or 5 s pass).
  std::string read_until(std::string_view expected) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (shown_.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char bytes[4096];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count > 0) shown_.append(bytes, static_cast<std::size_t>(count));
    }
    return shown_;
  }

  termios modes() const {
    termios now{};
    tcgetattr(probe_, &now);
    return now;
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
  read_until("\x1b[?u");
  EXPECT_NE(shown_.find("\x1b[?2004h"), std::string::npos) << "bracketed paste on";
  const Cell cells[] = {{'o', 14}, {'k', 14}};
  terminal.write_row({3, 2}, cells, 2);
  terminal.set_cursor_position({5, 2});
  std::thread typist([this] {
    read_until("ok");
    type("x");
  });
  ASSERT_TRUE(terminal.wait_for_input());
  typist.join();
  EXPECT_NE(shown_.find("\x1b[2J"), std::string::npos) << "the first frame clears the terminal";
  EXPECT_NE(shown_.find("\x1b[93;40mok"), std::string::npos) << "yellow on black";
}

TEST_F(PosixTerminalTest, KeyboardGoneEndsTheWait) {
  PosixTerminal terminal(streams());
  close(master_);
  master_ = -1;
  EXPECT_FALSE(terminal.wait_for_input());
  EXPECT_FALSE(terminal.wait_for_input()) << "and every later one";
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

TEST_F(PosixTerminalTest, EndLeavesTheScreenAndThePromptBelowIt) {
  PosixTerminal terminal(streams());
  ASSERT_TRUE(terminal.set_buffer_size(100, 30));
  const Cell cell{'Z', 15};
  terminal.write_row({0, 0}, &cell, 1);
  terminal.restore();
  const std::string shown = read_until("\x1b[30;1H\r");
  const std::size_t z = shown.find("Z");
  const std::size_t leave = shown.find("\x1b[0m\x1b[?25h", z);
  ASSERT_NE(z, std::string::npos) << "the last frame goes out";
  ASSERT_NE(leave, std::string::npos) << "default colours and a visible cursor after it";
  EXPECT_NE(shown.find("\x1b[?2004l", leave), std::string::npos) << "bracketed paste off";
  EXPECT_NE(shown.find("\x1b[30;1H\r", leave), std::string::npos) << "the prompt starts below row 30";
  EXPECT_EQ(shown.find("\x1b[2J", leave), std::string::npos) << "the screen is not cleared";
}

TEST_F(PosixTerminalTest, WindowSizeChangeRedrawsEverything) {
  PosixTerminal terminal(streams());
  const Cell cell{'Q', 7};
  terminal.write_row({0, 0}, &cell, 1);
  std::thread typist([this] {
    read_until("Q");
    shown_.clear();
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 20;
    ioctl(master_, TIOCSWINSZ, &size);
    raise(SIGWINCH);  // the test process is not the terminal's foreground group, so it sends its own
    read_until("\x1b[2J");
    type("x");
  });
  ASSERT_TRUE(terminal.wait_for_input());
  typist.join();
  EXPECT_NE(shown_.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(shown_.find("Q"), std::string::npos);
}

// Runs a device in a child process that waits for keys, until a signal arrives.
pid_t start_waiting_child(const TerminalStreams& streams) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group of its own with its parent outside: not orphaned, so it can be stopped
    PosixTerminal terminal(streams);
    const Cell cell{'W', 7};
    terminal.write_row({0, 0}, &cell, 1);
    while (terminal.wait_for_input()) take_all(terminal);
    _exit(3);
  }
  close(streams.keyboard);  // the child has its own copies
  close(streams.screen);
  return child;
}

TEST_F(PosixTerminalTest, TerminatingSignalPutsTheTerminalBackAndStillEndsTheProcess) {
  for (const int number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGALRM, SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(number));
    shown_.clear();
    const TerminalStreams child_streams = streams();
    const pid_t child = start_waiting_child(child_streams);
    ASSERT_GT(child, 0);
    read_until("W");
    kill(child, number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "the parent still sees the signal";
    read_until("\x1b[?2004l");
    EXPECT_NE(shown_.find("\x1b[0m\x1b[?25h", shown_.find("W")), std::string::npos);
    EXPECT_EQ(modes().c_lflag, original_.c_lflag);
  }
}

TEST_F(PosixTerminalTest, StopPutsTheModesBackAndContinueTakesThemAgain) {
  const TerminalStreams child_streams = streams();
  const pid_t child = start_waiting_child(child_streams);
  ASSERT_GT(child, 0);
  read_until("W");
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(modes().c_lflag, original_.c_lflag) << "a stopped program leaves the shell its modes";
  shown_.clear();
  kill(child, SIGCONT);
  read_until("W");  // the full redraw
  EXPECT_NE(shown_.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), 0u) << "raw again";
  kill(child, SIGTERM);
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST_F(PosixTerminalTest, ContinueAfterAnUncatchableStopTakesRawModesAgain) {
  const TerminalStreams child_streams = streams();
  const pid_t child = start_waiting_child(child_streams);
  ASSERT_GT(child, 0);
  read_until("W");
  kill(child, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  // The shell takes the terminal back with its own modes while the program is stopped.
  ASSERT_EQ(tcsetattr(probe_, TCSANOW, &original_), 0);
  shown_.clear();
  kill(child, SIGCONT);
  read_until("W");  // the full redraw
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO | ISIG), 0u) << "keys raw again after fg";
  kill(child, SIGTERM);
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

}  // namespace
}  // namespace qv
