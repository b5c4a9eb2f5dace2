// What the program costs a terminal: the real program on the terminal device over an 80 x 25
// pseudo-terminal, typed at a human pace (one key, then its frame) or ahead. Bytes are set
// against the plainest stream that paints the same screen from nothing (clear, the text with
// CR LF between rows, one colour code per change); writes are the device's write calls; memory
// is the process's resident size after many passes typed ahead. The program reads from the
// environment whether the terminal erases in its colours: run as it is for tmux and most
// terminals, with STY=1 TERM=screen for GNU screen's erase-free drawing.
#include <benchmark/benchmark.h>

#if defined(__linux__)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix_io.h"
#include "platform/system_clock.h"
#include "platform/terminal/posix_terminal.h"
#include "process/start_up.h"
#include "text/code_page_850.h"

namespace {

using namespace std::chrono_literals;

// The device as the program sees it, counting the waits that find no key and block.
class WatchedDevice final : public qv::ConsoleDevice {
 public:
  explicit WatchedDevice(qv::PosixTerminal& inner) : inner_(inner) {}
  bool buffer_info(qv::BufferInfo& info) override { return inner_.buffer_info(info); }
  void write_row(qv::Coord at, const qv::Cell* cells, int count) override { inner_.write_row(at, cells, count); }
  void scroll_up(qv::Cell fill) override { inner_.scroll_up(fill); }
  void fill_characters(std::uint8_t c, int count, qv::Coord from) override { inner_.fill_characters(c, count, from); }
  void fill_attributes(std::uint8_t a, int count, qv::Coord from) override { inner_.fill_attributes(a, count, from); }
  bool set_cursor_position(qv::Coord position) override { return inner_.set_cursor_position(position); }
  void set_text_attribute(std::uint8_t attribute) override { inner_.set_text_attribute(attribute); }
  bool cursor_shape(qv::CursorShape& shape) override { return inner_.cursor_shape(shape); }
  void set_cursor_shape(qv::CursorShape shape) override { inner_.set_cursor_shape(shape); }
  qv::Text title() override { return inner_.title(); }
  void set_title(const qv::Text& title) override { inner_.set_title(title); }
  bool set_buffer_size(int columns, int rows) override { return inner_.set_buffer_size(columns, rows); }
  bool set_window(qv::Rect window) override { return inner_.set_window(window); }
  bool peek_input(qv::InputRecord& record) override { return inner_.peek_input(record); }
  bool remove_input() override { return inner_.remove_input(); }
  bool wait_for_input() override {
    qv::InputRecord record;
    if (inner_.peek_input(record)) return true;
    blocking_waits.fetch_add(1);
    return inner_.wait_for_input();
  }

  std::atomic<long> blocking_waits{0};

 private:
  qv::PosixTerminal& inner_;
};

long write_calls_of_this_process() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return 0;
}

long resident_kilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The plainest stream that paints the model's window from nothing and leaves the cursor where
// the model's stands: clear, the glyphs up to each row's last visible cell, CR LF between
// rows, a colour code wherever the colour of what shows changes (only the background of a blank).
std::size_t plainest_stream(const qv::MemoryConsole& model) {
  const qv::Rect window = model.window();
  const qv::Coord cursor = model.cursor();
  auto blank = [](const qv::Cell& cell) { return cell.character == ' '; };
  int last_row = cursor.y;
  for (int y = window.top; y <= window.bottom; ++y) {
    for (int x = window.left; x <= window.right; ++x) {
      if (!blank(model.cell(x, y)) || (model.cell(x, y).attribute >> 4) != 0) last_row = std::max(last_row, y);
    }
  }
  std::size_t bytes = std::string_view("\x1b[H\x1b[2J").size();
  int foreground = -1;
  int background = -1;
  for (int y = window.top; y <= last_row; ++y) {
    if (y > window.top) bytes += 2;
    int end = y == cursor.y ? cursor.x : 0;
    for (int x = window.left; x <= window.right; ++x) {
      if (!blank(model.cell(x, y)) || (model.cell(x, y).attribute >> 4) != 0) end = std::max(end, x + 1);
    }
    for (int x = window.left; x < end; ++x) {
      const qv::Cell cell = model.cell(x, y);
      const int fg = cell.attribute & 15;
      const int bg = cell.attribute >> 4;
      const bool fg_change = !blank(cell) && fg != foreground;
      const bool bg_change = bg != background;
      if (fg_change && bg_change) bytes += ("\x1b[" + std::to_string(qv::sgr_foreground(fg)) + ";" +
                                            std::to_string(qv::sgr_background(bg)) + "m").size();
      else if (fg_change) bytes += ("\x1b[" + std::to_string(qv::sgr_foreground(fg)) + "m").size();
      else if (bg_change) bytes += ("\x1b[" + std::to_string(qv::sgr_background(bg)) + "m").size();
      if (fg_change) foreground = fg;
      background = bg;
      bytes += qv::cp850_glyph_utf8(cell.character).size();
    }
  }
  return bytes;
}

// The program on an 80 x 25 pseudo-terminal, run in a thread of its own; this side plays the
// terminal and its user.
class ProgramOnPty {
 public:
  ProgramOnPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    const std::string slave = ptsname(master_);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &size);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    probe_ = open(slave.c_str(), O_RDWR | O_NOCTTY);
    qv::TerminalStreams streams;
    streams.keyboard = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    streams.screen = open(slave.c_str(), O_WRONLY | O_NOCTTY);
    streams.screen_opened = true;
    writes_before_ = write_calls_of_this_process();
    terminal_ = std::make_unique<qv::PosixTerminal>(streams);
    device_ = std::make_unique<WatchedDevice>(*terminal_);
    program_ = std::thread([this] {
      worker_ = static_cast<pid_t>(syscall(SYS_gettid));
      qv::SystemClock clock;
      qv::NoConsoleWindow frame;
      qv::run_program(*device_, frame, clock);
      terminal_->restore();
    });
  }

  ~ProgramOnPty() {
    close(master_);  // the keyboard is gone: the program ends
    program_.join();
    close(probe_);
  }

  // Types the bytes, taking what the program shows meanwhile.
  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      pollfd ready{master_, POLLIN | POLLOUT, 0};
      poll(&ready, 1, 100);
      if (ready.revents & POLLIN) drain();
      if (ready.revents & POLLOUT) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        ++own_writes_;
        if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
      }
    }
  }

  // Waits until the program has taken every typed byte and blocks in a wait for more, with its
  // frame sent; then gives the bytes and device writes since the last call.
  struct Shown {
    std::size_t bytes = 0;
    long writes = 0;
  };
  Shown settle(bool expect_a_new_wait = true) {
    const long waits = seen_waits_;
    for (int quiet = 0; quiet < 3;) {
      const bool more = drain(20);
      int unread = 0;
      ioctl(probe_, FIONREAD, &unread);
      const bool waiting = (!expect_a_new_wait || device_->blocking_waits.load() > waits) && worker_asleep();
      quiet = !more && unread == 0 && waiting ? quiet + 1 : 0;
    }
    seen_waits_ = device_->blocking_waits.load();
    const long writes_now = write_calls_of_this_process();
    Shown shown{received_, writes_now - writes_before_ - own_writes_};
    received_ = 0;
    own_writes_ = 0;
    writes_before_ = write_calls_of_this_process();
    return shown;
  }

  // Types each byte on its own, as a person would, and waits for its frame.
  Shown type_slowly(std::string_view keys) {
    Shown total;
    for (const char key : keys) {
      type(std::string_view(&key, 1));
      const Shown shown = settle();
      total.bytes += shown.bytes;
      total.writes += shown.writes;
    }
    return total;
  }

  const qv::MemoryConsole& model() const { return terminal_->model(); }

 private:
  bool drain(int wait_ms = 0) {
    bool any = false;
    for (;;) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, any ? 0 : wait_ms) <= 0) return any;
      char bytes[65536];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) return any;
      received_ += static_cast<std::size_t>(count);
      any = true;
    }
  }

  bool worker_asleep() const {
    std::ifstream stat("/proc/self/task/" + std::to_string(worker_.load()) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = content.rfind(')');
    return end != std::string::npos && end + 2 < content.size() && content[end + 2] == 'S';
  }

  int master_ = -1;
  int probe_ = -1;
  std::unique_ptr<qv::PosixTerminal> terminal_;
  std::unique_ptr<WatchedDevice> device_;
  std::thread program_;
  std::atomic<pid_t> worker_{0};
  std::size_t received_ = 0;
  long own_writes_ = 0;
  long writes_before_ = 0;
  long seen_waits_ = 0;
};

constexpr std::string_view one_pass = "1\r-5\r6\r";

void report(benchmark::State& state, ProgramOnPty::Shown shown, std::size_t minimum) {
  state.counters["bytes"] = static_cast<double>(shown.bytes);
  state.counters["writes"] = static_cast<double>(shown.writes);
  if (minimum > 0) {
    state.counters["minimum"] = static_cast<double>(minimum);
    state.counters["ratio"] = static_cast<double>(shown.bytes) / static_cast<double>(minimum);
  }
}

void BM_StartToFirstPrompt(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    const ProgramOnPty::Shown shown = program.settle();
    report(state, shown, plainest_stream(program.model()));
  }
}
BENCHMARK(BM_StartToFirstPrompt)->Iterations(1);

// The second pass, in the colours every later pass has: the key that starts it, 1, -5, 6 and the results.
void BM_SteadyStatePassAtHumanPace(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    program.settle();
    program.type_slowly(one_pass);
    const ProgramOnPty::Shown shown = program.type_slowly(std::string(" ") + std::string(one_pass));
    report(state, shown, plainest_stream(program.model()));
  }
}
BENCHMARK(BM_SteadyStatePassAtHumanPace)->Iterations(1);

// The same pass typed ahead in one go.
void BM_SteadyStatePassTypedAhead(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    program.settle();
    program.type_slowly(one_pass);
    program.type(std::string(" ") + std::string(one_pass));
    const ProgramOnPty::Shown shown = program.settle();
    report(state, shown, plainest_stream(program.model()));
  }
}
BENCHMARK(BM_SteadyStatePassTypedAhead)->Iterations(1);

void BM_DigitAtHumanPace(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    program.settle();
    std::this_thread::sleep_for(200ms);  // longer than any frame interval: the program is idle
    report(state, program.type_slowly("7"), 0);
  }
}
BENCHMARK(BM_DigitAtHumanPace)->Iterations(1);

void BM_WindowSizeSignalWithTheSameSize(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    program.settle();
    raise(SIGWINCH);
    ProgramOnPty::Shown shown = program.settle(false);
    shown.writes -= 1;  // the handler's wake-up byte to the program's own pipe
    report(state, shown, 0);
  }
}
BENCHMARK(BM_WindowSizeSignalWithTheSameSize)->Iterations(1);

// Resident memory after 1,000 and after 20,000 passes typed ahead: it stays flat.
void BM_MemoryOverPassesTypedAhead(benchmark::State& state) {
  for (auto _ : state) {
    ProgramOnPty program;
    program.settle();
    auto passes = [&](int count) {
      std::string keys;
      for (int i = 0; i < count; ++i) keys += std::string(one_pass) + " ";
      program.type(keys);
      program.settle();
    };
    passes(1000);
    const long after_1000 = resident_kilobytes();
    passes(19000);
    const long after_20000 = resident_kilobytes();
    state.counters["rss_1000_kB"] = static_cast<double>(after_1000);
    state.counters["rss_20000_kB"] = static_cast<double>(after_20000);
    state.counters["growth_kB"] = static_cast<double>(after_20000 - after_1000);
  }
}
BENCHMARK(BM_MemoryOverPassesTypedAhead)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // __linux__
