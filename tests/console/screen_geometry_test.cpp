/*
 * Checks set_screen_size and set_console_title. A resize runs in steps: hold the window's place,
 * freeze painting, set the buffer, pause, clear, pause, restore. After that it sets the window
 * with pauses and runs the resize steps again at the target size. LoggingConsole and
 * FakeWindowFrame append to the same Events list, so the order of device calls and frame calls can
 * be compared as one sequence. Failures are checked through last_run_time_error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/memory/memory_console.h"
#include "text/run_time_error.h"
#include "support/screen.h"

namespace qv {
namespace {

using test::expected_screen;
using test::screen_dump;
using Events = std::vector<std::string>;

// Logs the size changes and clears into the same list as the window frame.
class LoggingConsole : public MemoryConsole {
 public:
  LoggingConsole(int columns, int rows, Events& events) : MemoryConsole(columns, rows), events_(events) {}

  bool set_buffer_size(int columns, int rows) override {
    // The && skips the base call, so a buffer wider than largest_buffer_columns is logged as
    // refused and leaves the device unchanged.
    const bool done = columns <= largest_buffer_columns && MemoryConsole::set_buffer_size(columns, rows);
    events_.push_back("buffer " + std::to_string(columns) + "x" + std::to_string(rows) + (done ? "" : " refused"));
    return done;
  }
  bool set_window(Rect window) override {
    const bool done = MemoryConsole::set_window(window);
    // Logged as right + 1 by bottom + 1, which is width by height only because every window here
    // starts at 0, 0.
    events_.push_back("window " + std::to_string(window.right + 1) + "x" + std::to_string(window.bottom + 1) +
                      (done ? "" : " refused"));
    return done;
  }
  void fill_characters(std::uint8_t character, int count, Coord from) override {
    events_.push_back("clear");
    MemoryConsole::fill_characters(character, count, from);
  }

  int largest_buffer_columns = 1000;

 private:
  Events& events_;
};

class FakeWindowFrame : public ConsoleWindowFrame {
 public:
  explicit FakeWindowFrame(Events& events) : events_(events) {}

  bool hold_place() override {
    // With window_found false, every attempt to hold the window's place is logged as "hold failed"
    // and returns false.
    events_.push_back(window_found ? "hold" : "hold failed");
    return window_found;
  }
  void freeze_painting() override { events_.push_back("freeze"); }
  void restore_place() override { events_.push_back("restore"); }
  void pause() override { events_.push_back("pause"); }
  // When this is true, set_screen_size follows the window step with one pause instead of three.
  bool window_change_is_reliable() override { return reliable; }

  bool window_found = true;
  bool reliable = false;

 private:
  Events& events_;
};

// A resize as the log shows it: the window held, the buffer changed and cleared, the window put back.
Events resize(const std::string& buffer) {
  return {"hold", "freeze", "buffer " + buffer, "pause", "clear", "pause", "restore"};
}

Events joined(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ScreenGeometry : public ::testing::Test {
 protected:
  // The recorded error is cleared first, so each test checks only the errors its own calls raise.
  void SetUp() override { clear_run_time_error(); }

  // A console of the given buffer size whose window shows its top-left window_columns x window_rows,
  // with some text on it and the cursor away from the top-left.
  void make_console(int columns, int rows, int window_columns, int window_rows) {
    // A fresh device on every call, logging into the fixture's shared events list.
    device = std::make_unique<LoggingConsole>(columns, rows, events);
    ASSERT_TRUE(device->set_window(Rect{0, 0, window_columns - 1, window_rows - 1}));
    console = std::make_unique<Console>(*device, frame);
    set_cursor(*console, 3, 4);
    print_text(*console, "old text");
    // Setup calls are dropped from the log, so events holds only what the call under test does.
    events.clear();
  }
  void expect_size(int columns, int rows) {
    EXPECT_EQ(device->columns(), columns);
    EXPECT_EQ(device->rows(), rows);
    EXPECT_EQ(device->window(), (Rect{0, 0, columns - 1, rows - 1}));
  }

  Events events;
  FakeWindowFrame frame{events};
  std::unique_ptr<LoggingConsole> device;
  std::unique_ptr<Console> console;
};

TEST_F(ScreenGeometry, ConsoleOfTheRightSizeGoesThroughTheWholeSequence) {
  make_console(80, 25, 80, 25);
  // A pending scroll and colour 15 are set first, to show that the resize cancels the scroll and
  // blanks the screen in the colours in force.
  console->pending_scroll = true;
  set_colour(*console, 15);
  set_screen_size(*console, 80, 25);
  expect_size(80, 25);
  EXPECT_EQ(events, joined({resize("80x25"), {"pause", "window 80x25", "pause", "pause"}, resize("80x25")}));
  EXPECT_EQ(screen_dump(*device), expected_screen({}, 25, "[15]"));
  EXPECT_EQ(device->cursor(), (Coord{0, 0}));
  EXPECT_FALSE(console->pending_scroll);
  EXPECT_EQ(last_run_time_error(), run_time_error_none);
}

TEST_F(ScreenGeometry, ReliableWindowChangeIsNotCheckedBack) {
  frame.reliable = true;
  make_console(80, 25, 80, 25);
  set_screen_size(*console, 80, 25);
  EXPECT_EQ(events, joined({resize("80x25"), {"pause", "window 80x25"}, resize("80x25")}));
}

TEST_F(ScreenGeometry, EveryStartingSizeEndsAsAnEmpty80x25Screen) {
  struct Case {
    const char* what;
    int columns, rows, window_rows;
    std::string first_buffer;  // a smaller buffer grows before its window does
  };
  // In these cases the first buffer is the larger of the old and target sizes in each dimension:
  // 80 x 300 and 120 x 50 stay as they are, while 60 x 20 grows to 80 x 25.
  const Case cases[] = {
      {"scroll-back behind the window is dropped", 80, 300, 25, "80x300"},
      {"a larger buffer and window shrink to the screen", 120, 50, 50, "120x50"},
      {"a smaller console grows its buffer before its window", 60, 20, 20, "80x25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_console(c.columns, c.rows, c.columns, c.window_rows);
    // SetUp runs once for the whole loop, so the error is cleared again for each case.
    clear_run_time_error();
    set_screen_size(*console, 80, 25);
    expect_size(80, 25);
    EXPECT_EQ(events, joined({resize(c.first_buffer), {"pause", "window 80x25", "pause", "pause"}, resize("80x25")}));
    EXPECT_EQ(screen_dump(*device), expected_screen({}));
    EXPECT_EQ(device->cursor(), (Coord{0, 0}));
    EXPECT_EQ(last_run_time_error(), run_time_error_none);
  }
}

TEST_F(ScreenGeometry, ConsoleWindowNotFoundChangesNothing) {
  frame.window_found = false;
  make_console(100, 40, 100, 40);
  const std::string before = screen_dump(*device);
  set_screen_size(*console, 80, 25);
  expect_size(100, 40);
  EXPECT_EQ(screen_dump(*device), before);
  // Both hold attempts fail, one for each resize pass, so no other step runs and the size and text
  // stay as they were.
  EXPECT_EQ(events, (Events{"hold failed", "hold failed"}));
  EXPECT_EQ(last_run_time_error(), run_time_error_out_of_range);
}

TEST_F(ScreenGeometry, RefusedBufferIsSetBackToItsOldSize) {
  make_console(60, 20, 60, 20);
  device->largest_buffer_columns = 70;
  set_screen_size(*console, 80, 25);
  expect_size(60, 20);
  // The refused 80-column buffer still goes through clear and restore. After that the console is
  // resized back to 60 x 20, so the old size returns with a blank screen.
  EXPECT_EQ(events, joined({{"hold", "freeze", "buffer 80x25 refused", "pause", "clear", "pause", "restore"},
                            resize("60x20")}));
  EXPECT_EQ(screen_dump(*device), expected_screen({}, 20));
  EXPECT_EQ(last_run_time_error(), run_time_error_out_of_range);
}

TEST_F(ScreenGeometry, RefusedWindowIsTriedTenTimesThenTheOldSizeComesBack) {
  make_console(100, 40, 100, 40);
  device->set_largest_window(60, 20);
  set_screen_size(*console, 80, 25);
  expect_size(100, 40);
  Events attempts;
  // Each of the ten refused attempts is logged as a pause, the window call and two more pauses.
  for (int i = 0; i < 10; ++i) attempts.insert(attempts.end(), {"pause", "window 80x25 refused", "pause", "pause"});
  EXPECT_EQ(events, joined({resize("100x40"), attempts, resize("100x40")}));
  EXPECT_EQ(last_run_time_error(), run_time_error_out_of_range);
}

TEST_F(ScreenGeometry, SizesAbove65535OrNegativeFailBeforeAnyChange) {
  struct Case {
    std::int64_t columns, rows;
  };
  const Case cases[] = {{65536, 25}, {80, 65536}, {-1, 25}, {80, -25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    make_console(100, 40, 100, 40);
    clear_run_time_error();
    set_screen_size(*console, c.columns, c.rows);
    expect_size(100, 40);
    // Only one resize at the current 100 x 40 appears, with no window step, and the error is out
    // of range.
    EXPECT_EQ(events, resize("100x40"));
    EXPECT_EQ(last_run_time_error(), run_time_error_out_of_range);
  }
}

TEST(ConsoleTitle, TitleIsTheTextUpToItsFirstNul) {
  struct Case {
    Text title, expected;
  };
  // A NUL ends the title, so "ab\0cd" gives "ab". An empty title still replaces "before".
  const Case cases[] = {{"Quintoravela", "Quintoravela"}, {"", ""}, {Text("ab\0cd", 5), "ab"}, {Text(1, '\0'), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("title \"" + c.title + "\"");
    MemoryConsole device;
    device.set_title("before");
    NoConsoleWindow frame;
    Console console{device, frame};
    set_console_title(console, c.title);
    EXPECT_EQ(device.title(), c.expected);
  }
}

}  // namespace
}  // namespace qv
