/*
 * Checks how the console prints text, scrolls, moves the cursor, sets colours, clears the screen
 * and reads the cursor shape. Each test runs over a RecordingConsole device that logs every row
 * write, with a NoConsoleWindow frame. The Console holds both and carries the shared state:
 * colours, pending_scroll and cursor shape. set_cursor and print_at take 1-based column and row,
 * while cursor() and the dumps count from 0. The results are read back through row_dump,
 * screen_dump, cursor() and row_writes().
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_console.h"
#include "support/recording_console.h"
#include "support/screen.h"

namespace qv {
namespace {

using test::expected_screen;
using test::row_dump;
using test::screen_dump;

// A text of n distinct-looking characters, so that a cell in the wrong place shows.
Text sample(std::size_t n, char first = 'a') {
  // Letters cycle from first through 26 characters, so sample(28) is "a" to "z" followed by "ab",
  // and a cell shifted by one position shows up in the dump.
  Text text;
  for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

class ScreenOutput : public ::testing::Test {
 protected:
  // WideScreenOutput passes 300 x 4; every other fixture test runs on 80 x 25.
  explicit ScreenOutput(int columns = 80, int rows = 25) : device(columns, rows) {}

  // Column 5, row 3 lands at zero-based x 4, y 2; printing "abc" from there leaves the cursor at x
  // 7.
  void print_at(int column, int row, const Text& text) {
    set_cursor(console, column, row);
    print_text(console, text);
  }
  Coord cursor() const { return device.cursor(); }

  test::RecordingConsole device;
  NoConsoleWindow frame;
  // Must stay declared after device and frame, because members are initialised in declaration
  // order and console is built from both.
  Console console{device, frame};
};

TEST_F(ScreenOutput, TextGoesIntoCellsAtTheCursorInTheColoursInForce) {
  print_at(5, 3, "abc");
  // Four blanks come before "abc" because column 5 means four cells come before it.
  EXPECT_EQ(row_dump(device, 2), "[7]    abc");
  EXPECT_EQ(cursor(), (Coord{7, 2}));
  // With one argument only the foreground changes; the earlier cells keep 7, and the cells after
  // "de" still show 7.
  set_colour(console, 14);
  print_text(console, "de");
  EXPECT_EQ(row_dump(device, 2), "[7]    abc[14]de[7]");
  EXPECT_EQ(cursor(), (Coord{9, 2}));
}

TEST_F(ScreenOutput, EveryByteTakesOneCellAndNoneStartsALine) {
  // Line feed, carriage return, NUL and escape are ordinary cells here, so all nine bytes stay on
  // row 0.
  const Text bytes{'A', '\n', '\r', '\0', static_cast<char>(253), '\x1b', static_cast<char>(127),
                   static_cast<char>(255), 'Z'};
  print_at(1, 1, bytes);
  EXPECT_EQ(row_dump(device, 0), "[7]A\\x0A\\x0D\\x00²\\x1B\\x7F\\xFFZ");
  EXPECT_EQ(row_dump(device, 1), "[7]");
  // Nine bytes written from x 0 leave the cursor at x 9 on the same row.
  EXPECT_EQ(cursor(), (Coord{9, 0}));
}

TEST_F(ScreenOutput, EmptyTextChangesNothingAndKeepsAScrollPending) {
  // Eighty cells fill the bottom row, so the scroll is held back rather than done.
  print_at(1, 25, sample(80));
  ASSERT_TRUE(console.pending_scroll);
  const std::string before = screen_dump(device);
  // Clearing the log means any write logged after this point comes from the empty print alone.
  device.forget_row_writes();
  print_text(console, "");
  EXPECT_EQ(screen_dump(device), before);
  EXPECT_TRUE(console.pending_scroll);
  EXPECT_TRUE(device.row_writes().empty());
  EXPECT_EQ(cursor(), (Coord{0, 24}));
}

TEST_F(ScreenOutput, FullRowMovesTheCursorToTheNextRowAndALineEndLeavesThatRowAsItWas) {
  // Row 6 gets text first, so a line end that blanked the row it moves to would show.
  print_at(1, 6, "row six");
  print_at(1, 5, sample(80));
  // A full row that is not the bottom one moves the cursor straight to the next row, with no
  // scroll pending.
  EXPECT_EQ(cursor(), (Coord{0, 5}));
  EXPECT_FALSE(console.pending_scroll);
  print_line_end(console);
  EXPECT_EQ(cursor(), (Coord{0, 6}));
  EXPECT_EQ(row_dump(device, 4), "[7]" + sample(80));
  EXPECT_EQ(row_dump(device, 5), "[7]row six");
}

TEST_F(ScreenOutput, FullBottomRowWaitsForTheNextCharacterToScroll) {
  print_at(1, 1, "top");
  print_at(1, 25, sample(80));
  EXPECT_EQ(row_dump(device, 0), "[7]top");
  EXPECT_EQ(row_dump(device, 24), "[7]" + sample(80));
  EXPECT_EQ(cursor(), (Coord{0, 24}));
  EXPECT_TRUE(console.pending_scroll);

  // The first character after the full bottom row does the scroll: row 0 drops off, every row
  // moves up one, and "!" lands at x 0 of the new bottom row.
  print_text(console, "!");
  EXPECT_EQ(row_dump(device, 0), "[7]");
  EXPECT_EQ(row_dump(device, 23), "[7]" + sample(80));
  EXPECT_EQ(row_dump(device, 24), "[7]!");
  EXPECT_EQ(cursor(), (Coord{1, 24}));
  EXPECT_FALSE(console.pending_scroll);
}

// The pending scroll happens first and the line end's own scroll second, so the sample moves from
// row 24 to 22 and "above" from 23 to 21.
TEST_F(ScreenOutput, LineEndAfterAFullBottomRowScrollsTwice) {
  print_at(1, 24, "above");
  print_at(1, 25, sample(80));
  print_line_end(console);
  EXPECT_EQ(row_dump(device, 22), "[7]" + sample(80));
  EXPECT_EQ(row_dump(device, 21), "[7]above");
  EXPECT_EQ(row_dump(device, 23), "[7]");
  EXPECT_EQ(row_dump(device, 24), "[7]");
  EXPECT_EQ(cursor(), (Coord{0, 24}));
  EXPECT_FALSE(console.pending_scroll);
}

TEST_F(ScreenOutput, LineEndOnTheBottomRowScrollsOnceInTheCurrentColours) {
  print_at(1, 25, "last");
  // The uncovered bottom row is filled in 14 on 1, the colours current at the moment of the line
  // end.
  set_colour(console, 14, 1);
  print_line_end(console);
  EXPECT_EQ(row_dump(device, 23), "[7]last");
  EXPECT_EQ(row_dump(device, 24), "[14/1]");
  EXPECT_EQ(cursor(), (Coord{0, 24}));
}

TEST_F(ScreenOutput, DeferredScrollUncoversARowInTheColoursOfTheMomentItHappens) {
  print_at(1, 25, sample(80));
  // The colour is changed after the row fills but before the scroll, and the new row comes out in
  // 11.
  set_colour(console, 11);
  print_text(console, "x");
  EXPECT_EQ(row_dump(device, 23), "[7]" + sample(80));
  EXPECT_EQ(row_dump(device, 24), "[11]x");
}

TEST_F(ScreenOutput, LongTextWrapsRowByRowInOneWritePerRow) {
  const Text text = sample(200);
  // Zero-based x 70 leaves 10 cells on row 0, then rows of 80, 80 and 30 cells, 200 in all, ending
  // at x 30.
  set_cursor(console, 71, 1);
  // The log is cleared after set_cursor, so only the runs written by print_text are counted.
  device.forget_row_writes();
  print_text(console, text);
  EXPECT_EQ(row_dump(device, 0), "[7]" + std::string(70, ' ') + text.substr(0, 10));
  EXPECT_EQ(row_dump(device, 1), "[7]" + text.substr(10, 80));
  EXPECT_EQ(row_dump(device, 2), "[7]" + text.substr(90, 80));
  EXPECT_EQ(row_dump(device, 3), "[7]" + text.substr(170, 30));
  EXPECT_EQ(cursor(), (Coord{30, 3}));
  const auto& writes = device.row_writes();
  ASSERT_EQ(writes.size(), 4u);
  const int expected_x[] = {70, 0, 0, 0};
  const int expected_count[] = {10, 80, 80, 30};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(writes[i].at, (Coord{expected_x[i], static_cast<int>(i)}));
    EXPECT_EQ(writes[i].count, expected_count[i]);
  }
}

TEST_F(ScreenOutput, TextLongerThanTheScreenScrollsAsItGoes) {
  // The text is 245 characters starting on row index 23. Rows 23 and 24 take 160 characters, and
  // the characters at 160 and 240 each set off a scroll, so the first chunk ends on row 21 and
  // five characters are left on row 24.
  print_at(1, 24, sample(80 * 3 + 5, 'A'));
  const Text text = sample(80 * 3 + 5, 'A');
  EXPECT_EQ(row_dump(device, 21), "[7]" + text.substr(0, 80));
  EXPECT_EQ(row_dump(device, 22), "[7]" + text.substr(80, 80));
  EXPECT_EQ(row_dump(device, 23), "[7]" + text.substr(160, 80));
  EXPECT_EQ(row_dump(device, 24), "[7]" + text.substr(240));
  EXPECT_EQ(cursor(), (Coord{5, 24}));
}

class WideScreenOutput : public ScreenOutput {
 protected:
  WideScreenOutput() : ScreenOutput(300, 4) {}
};

// A 300-cell row is written as runs of 255 and 45. Row index 1 is not the bottom of 4 rows, so the
// cursor moves on to row 2 without a pending scroll.
TEST_F(WideScreenOutput, RunsHoldAtMost255Cells) {
  set_cursor(console, 1, 2);
  device.forget_row_writes();
  print_text(console, sample(300));
  const auto& writes = device.row_writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].at, (Coord{0, 1}));
  EXPECT_EQ(writes[0].count, 255);
  EXPECT_EQ(writes[1].at, (Coord{255, 1}));
  EXPECT_EQ(writes[1].count, 45);
  EXPECT_EQ(row_dump(device, 1), "[7]" + sample(300));
  EXPECT_EQ(cursor(), (Coord{0, 2}));
}

TEST_F(ScreenOutput, WrappingFollowsTheBufferNotTheWindow) {
  // The window is narrowed to 40 x 10, yet 60 characters stay on row 0 because wrapping uses the
  // 80-column buffer.
  ASSERT_TRUE(device.set_window(Rect{0, 0, 39, 9}));
  print_at(1, 1, sample(60));
  EXPECT_EQ(row_dump(device, 0), "[7]" + sample(60));
  EXPECT_EQ(cursor(), (Coord{60, 0}));
}

TEST_F(ScreenOutput, CursorAndSizeAreReadFromTheDeviceEachTime) {
  print_at(1, 1, "ab");
  // The cursor is moved on the device directly, and the next print starts at {10, 3}, so no cursor
  // position is kept from the earlier print.
  ASSERT_TRUE(device.set_cursor_position(Coord{10, 3}));
  print_text(console, "cd");
  EXPECT_EQ(row_dump(device, 3), "[7]          cd");
  // After the buffer grows to 100 x 30, row 30 is the bottom. Six characters fill x 94 to 99, and
  // the seventh scrolls, so those six end on row 28.
  ASSERT_TRUE(device.set_buffer_size(100, 30));
  set_cursor(console, 95, 30);
  print_text(console, sample(10));
  EXPECT_EQ(row_dump(device, 28), "[7]" + std::string(94, ' ') + sample(6));
  EXPECT_EQ(row_dump(device, 29), "[7]" + sample(10).substr(6));
}

TEST_F(ScreenOutput, SetCursorKeepsEachCoordinateThatIsOutsideTheBuffer) {
  struct Case {
    int column, row;
    Coord expected;
  };
  // The cursor starts at zero-based {19, 9}. An argument below 1 or beyond the buffer keeps that
  // coordinate: (0, 3) gives {19, 2}, (80, 0) gives {79, 9}, and (81, 26) changes neither.
  const Case cases[] = {
      {10, 5, {9, 4}}, {0, 3, {19, 2}}, {81, 26, {19, 9}}, {-1, 25, {19, 24}}, {80, 0, {79, 9}}, {1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set_cursor(" + std::to_string(c.column) + ", " + std::to_string(c.row) + ") from column 20, row 10");
    ASSERT_TRUE(device.set_cursor_position(Coord{19, 9}));
    // pending_scroll is set before every case, and the check below shows set_cursor clears it even
    // when the cursor does not move.
    console.pending_scroll = true;
    set_cursor(console, c.column, c.row);
    EXPECT_EQ(cursor(), c.expected);
    EXPECT_FALSE(console.pending_scroll);
  }
}

TEST_F(ScreenOutput, GetCursorAndSizesCountFromOne) {
  ASSERT_TRUE(device.set_cursor_position(Coord{0, 0}));
  EXPECT_EQ(get_cursor(console).column, 1);
  EXPECT_EQ(get_cursor(console).row, 1);
  ASSERT_TRUE(device.set_cursor_position(Coord{79, 24}));
  EXPECT_EQ(get_cursor(console).column, 80);
  EXPECT_EQ(get_cursor(console).row, 25);
  EXPECT_EQ(screen_size(console).columns, 80);
  EXPECT_EQ(screen_size(console).rows, 25);
  // The window size comes from the inclusive rectangle: 49 − 10 + 1 = 40 columns and 14 − 5 + 1 =
  // 10 rows. screen_size stays the buffer's 80 x 25.
  ASSERT_TRUE(device.set_window(Rect{10, 5, 49, 14}));
  EXPECT_EQ(window_size(console).columns, 40);
  EXPECT_EQ(window_size(console).rows, 10);
}

TEST_F(ScreenOutput, SetColourChangesOnlyColourNumbers) {
  struct Case {
    std::int32_t foreground, background;
    int expected_foreground, expected_background;
  };
  // A value outside 0 to 15 keeps the old number, as in 16 or INT32_MIN, which keep 7 and 0. A
  // count of 0 recolours no cells.
  const Case cases[] = {
      {15, -1, 15, 0}, {16, 20, 7, 0}, {-5, 3, 7, 3}, {0, 15, 0, 15}, {INT32_MIN, INT32_MAX, 7, 0}, {14, 0, 14, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("set_colour(" + std::to_string(c.foreground) + ", " + std::to_string(c.background) + ") on 7/0");
    console.foreground = 7;
    console.background = 0;
    // The device attribute is set to a value no case expects, so the check below proves set_colour
    // writes the attribute. For -5, 3 that attribute is 3 × 16 + 7 = 55.
    device.set_text_attribute(0x99);
    set_colour(console, c.foreground, c.background, 0);
    EXPECT_EQ(console.foreground, c.expected_foreground);
    EXPECT_EQ(console.background, c.expected_background);
    EXPECT_EQ(device.text_attribute(), c.expected_background * 16 + c.expected_foreground);
  }
}

TEST_F(ScreenOutput, TextKeepsTheColoursItWasWrittenIn) {
  print_at(1, 1, "grey");
  set_colour(console, 15);
  print_line_end(console);
  print_text(console, "white");
  // A colour set after printing, with no count, leaves "white" in 15.
  set_colour(console, 11);
  EXPECT_EQ(screen_dump(device), expected_screen({"[7]grey", "[15]white[7]"}));
}

TEST_F(ScreenOutput, SetColourRecoloursCountCellsFromTheCursorWhenCountFitsTheWindow) {
  struct Case {
    std::int32_t count;
    std::string row_three, row_four;
  };
  // The cursor stands at column 79, row 3 of the 80 x 25 window (2000 cells).
  const Case cases[] = {
      {0, "[7]", "[7]"},
      {-1, "[7]", "[7]"},
      {1, "[7]" + std::string(78, ' ') + "[14] [7]", "[7]"},
      {4, "[7]" + std::string(78, ' ') + "[14]", "[14]  [7]"},
      {2001, "[7]", "[7]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    console.foreground = 7;
    // Each case starts from a blank screen in 7, because foreground is reset before clear_screen.
    clear_screen(console);
    set_cursor(console, 79, 3);
    set_colour(console, 14, -1, c.count);
    EXPECT_EQ(row_dump(device, 2), c.row_three);
    EXPECT_EQ(row_dump(device, 3), c.row_four);
    // Recolouring never moves the cursor.
    EXPECT_EQ(cursor(), (Coord{78, 2}));
  }
}

TEST_F(ScreenOutput, RecolouringAllWindowCellsIsAllowed) {
  // A count of exactly 80 × 25 is the largest accepted, and it covers every cell.
  set_colour(console, 12, -1, 80 * 25);
  EXPECT_EQ(screen_dump(device), expected_screen({}, 25, "[12]"));
}

TEST_F(ScreenOutput, ClearScreenBlanksEveryCellOfTheBufferInTheColoursInForce) {
  // The window shows only 10 rows, but the screen clear blanks all 25 rows of the buffer.
  ASSERT_TRUE(device.set_window(Rect{0, 0, 79, 9}));
  print_at(1, 1, "text");
  print_at(1, 25, sample(80));
  set_colour(console, 15);
  clear_screen(console);
  EXPECT_EQ(screen_dump(device), expected_screen({}, 25, "[15]"));
  EXPECT_EQ(cursor(), (Coord{0, 0}));
  EXPECT_FALSE(console.pending_scroll);
  EXPECT_EQ(console.foreground, 15);
  EXPECT_EQ(console.background, 0);
}

// Records when the cursor shape changes relative to the clearing of the cells.
class ShapeWatchingConsole : public MemoryConsole {
 public:
  // Both overrides add to events before passing the call on, so the order of hide, fill and show
  // can be checked.
  void set_cursor_shape(CursorShape shape) override {
    events.push_back(shape.visible ? "show " + std::to_string(shape.size) : "hide " + std::to_string(shape.size));
    MemoryConsole::set_cursor_shape(shape);
  }
  void fill_characters(std::uint8_t character, int count, Coord from) override {
    events.push_back("fill " + std::to_string(count));
    MemoryConsole::fill_characters(character, count, from);
  }
  std::vector<std::string> events;
};

TEST(ClearScreen, HidesAVisibleCursorWhileItClears) {
  ShapeWatchingConsole device;
  NoConsoleWindow frame;
  Console console{device, frame};
  console.cursor_shape = CursorShape{25, true};
  clear_screen(console);
  // The cursor is hidden before all 2000 cells are filled and shown again with its own size
  // afterwards.
  EXPECT_EQ(device.events, (std::vector<std::string>{"hide 25", "fill 2000", "show 25"}));
  EXPECT_FALSE(console.cursor_restore_mark);
  EXPECT_TRUE(console.cursor_shape.visible);
}

TEST(ClearScreen, LeavesAHiddenCursorAlone) {
  ShapeWatchingConsole device;
  NoConsoleWindow frame;
  Console console{device, frame};
  console.cursor_shape = CursorShape{25, false};
  clear_screen(console);
  EXPECT_EQ(device.events, (std::vector<std::string>{"fill 2000"}));
  EXPECT_FALSE(console.cursor_restore_mark);
}

class ShapeReportingConsole : public MemoryConsole {
 public:
  // Returns reported and the readable flag, so a test can pick both what the console reports and
  // whether the read succeeds.
  bool cursor_shape(CursorShape& shape) override {
    shape = reported;
    return readable;
  }
  CursorShape reported;
  bool readable = true;
};

TEST(ReadCursorShape, KeepsWhatTheConsoleReportsOrFallsBackToSizeTenVisible) {
  struct Case {
    const char* name;
    bool readable;
    CursorShape reported, expected;
    bool applied;
  };
  // A readable shape of nonzero size is kept as it is. Size 0, or a failed read, falls back to
  // size 10 visible, and only that fallback is applied to the device.
  const Case cases[] = {
      {"hidden, size 25", true, {25, false}, {25, false}, false},
      {"visible, size 100", true, {100, true}, {100, true}, false},
      {"size 0", true, {0, false}, {10, true}, true},
      {"unreadable", false, {50, false}, {10, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeReportingConsole device;
    device.readable = c.readable;
    device.reported = c.reported;
    // The device shape is preset through the base class, so any shape that read_cursor_shape
    // applies differs from {77, false}.
    device.MemoryConsole::set_cursor_shape(CursorShape{77, false});
    NoConsoleWindow frame;
    Console console{device, frame};
    read_cursor_shape(console);
    EXPECT_EQ(console.cursor_shape, c.expected);
    const CursorShape untouched{77, false};
    EXPECT_EQ(device.shape(), c.applied ? c.expected : untouched);
  }
}

}  // namespace
}  // namespace qv
