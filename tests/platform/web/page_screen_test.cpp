/*
 * Checks PageScreen, which turns a MemoryConsole into PageFrame updates for the web page. Each
 * frame carries the size and the rows that changed since the previous frame, cut into runs of one
 * attribute, with code page 850 bytes turned into UTF-8 glyphs. The cursor and title are included
 * only when they change. The screen compares against what it last returned, so each test edits the
 * console and calls frame in turn.
 */
#include "platform/web/page_screen.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/memory/memory_console.h"

namespace qv {
namespace {

// Stores text one byte per cell in one attribute, starting at `at`.
void write(MemoryConsole& console, Coord at, std::string_view text, std::uint8_t attribute) {
  std::vector<Cell> cells;
  for (const char character : text) cells.push_back({static_cast<std::uint8_t>(character), attribute});
  console.write_row(at, cells.data(), static_cast<int>(cells.size()));
}

// Reduces a frame to its changed row numbers, in the frame's order, so they can be compared as one
// vector.
std::vector<int> changed_rows(const PageFrame& frame) {
  std::vector<int> rows;
  for (const PageRow& row : frame.changed_rows) rows.push_back(row.row);
  return rows;
}

TEST(PageScreen, FirstFrameHoldsEveryRowTheCursorAndTheTitle) {
  MemoryConsole console(80, 25);
  console.set_title("Quintoravela");
  PageScreen screen;
  const PageFrame frame = screen.frame(console);
  EXPECT_EQ(frame.columns, 80);
  EXPECT_EQ(frame.rows, 25);
  ASSERT_EQ(frame.changed_rows.size(), 25u);
  // A fresh 80 x 25 console is all blanks in attribute 7, so each row is one run of 80 spaces.
  EXPECT_EQ(frame.changed_rows[24].runs, (std::vector<PageRun>{{7, 80, std::string(80, ' ')}}));
  ASSERT_TRUE(frame.cursor.has_value());
  EXPECT_EQ(*frame.cursor, (PageCursor{0, 0, true, 10}));
  EXPECT_EQ(frame.title, "Quintoravela");
  EXPECT_TRUE(screen.frame(console).empty()) << "nothing changed, nothing to send";
}

TEST(PageScreen, RowsAreCutIntoRunsOfOneAttributeWithCodePage850Glyphs) {
  MemoryConsole console(80, 25);
  PageScreen screen;
  screen.frame(console);
  write(console, {0, 7}, "(x\xFD-5x+6) = ", 15);
  write(console, {12, 7}, "(x-3)(x-2)", 11);
  write(console, {22, 7}, "\x01\x7F", 0x1E);
  const PageFrame frame = screen.frame(console);
  ASSERT_EQ(changed_rows(frame), std::vector<int>{7});
  const std::vector<PageRun> expected = {
      {15, 12, "(x\u00B2-5x+6) = "},
      {11, 10, "(x-3)(x-2)"},
      {0x1E, 2, "\u263A\u2302"},  // control bytes show as glyphs, never act
      {7, 56, std::string(56, ' ')},
  };
  // The runs cover the whole row, 12 + 10 + 2 + 56 = 80, and bytes 0xFD, 0x01 and 0x7F come out as
  // their glyphs.
  EXPECT_EQ(frame.changed_rows[0].runs, expected);
  EXPECT_FALSE(frame.cursor.has_value());
  EXPECT_FALSE(frame.title.has_value());
}

TEST(PageScreen, OnlyChangedRowsAreSentAndAScrollSendsEveryRowItMoved) {
  MemoryConsole console(80, 25);
  PageScreen screen;
  write(console, {0, 3}, "parametro a: ", 7);
  screen.frame(console);
  write(console, {13, 3}, "1", 7);
  EXPECT_EQ(changed_rows(screen.frame(console)), std::vector<int>{3});
  write(console, {13, 3}, "1", 7);
  EXPECT_TRUE(screen.frame(console).changed_rows.empty()) << "the same cell written again changes nothing";
  console.scroll_up({' ', 15});
  // scroll_up moves row 3's text to row 2, gives row 3 the blank row 4, and fills row 24 with
  // blanks in attribute 15. Every other row is blank before and after, so only rows 2, 3 and 24
  // change.
  EXPECT_EQ(changed_rows(screen.frame(console)), (std::vector<int>{2, 3, 24}));
  console.fill_attributes(14, 1, {79, 10});
  EXPECT_EQ(changed_rows(screen.frame(console)), std::vector<int>{10}) << "a change of colour alone counts";
}

TEST(PageScreen, TheCursorFollowsThePositionAndTheShape) {
  MemoryConsole console(80, 25);
  PageScreen screen;
  screen.frame(console);
  console.set_cursor_position({13, 3});
  EXPECT_EQ(screen.frame(console).cursor, (PageCursor{13, 3, true, 10}));
  console.set_cursor_shape({25, false});
  EXPECT_EQ(screen.frame(console).cursor, (PageCursor{13, 3, false, 25}));
  // The cursor is reported only when its position or shape changes, so a third frame with no edits
  // carries none.
  EXPECT_FALSE(screen.frame(console).cursor.has_value());
}

TEST(PageScreen, TheProgramsScreenSetUpGivesTwentyFiveRowsOfEighty) {
  MemoryConsole console(120, 40);
  NoConsoleWindow window_frame;
  Console screen_console{console, window_frame};
  set_console_title(screen_console, "Quintoravela");
  // The 120 x 40 console is resized through the Console interface, and the first frame reports the
  // resulting 80 x 25 with every row.
  set_screen_size(screen_console, 80, 25);
  PageScreen screen;
  const PageFrame frame = screen.frame(console);
  EXPECT_EQ(frame.columns, 80);
  EXPECT_EQ(frame.rows, 25);
  EXPECT_EQ(frame.changed_rows.size(), 25u);
  EXPECT_EQ(frame.title, "Quintoravela");
}

TEST(PageScreen, ATitleWithNonAsciiBytesShowsTheirGlyphs) {
  MemoryConsole console(80, 25);
  console.set_title("x\xFD");
  PageScreen screen;
  EXPECT_EQ(screen.frame(console).title, "x\u00B2");
}

}  // namespace
}  // namespace qv
