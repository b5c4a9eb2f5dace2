/*
 * Tests read_input_line, the console line editor, against an in-memory console. Keys are queued on
 * the MemoryConsole before a read, or pushed from an on_wait callback that runs when the editor
 * finds the queue empty. Each test then checks the returned text, the dumped rows and the cursor.
 * The fixture's read_after_prompt places the cursor, prints a prompt on that row and reads. The
 * cases cover echo, Backspace across wrapped rows and screen edges, ignored keys, the
 * 10000-character limit, type-ahead and cursor shape.
 */
#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "input/keys.h"
#include "platform/memory/memory_console.h"
#include "support/screen.h"

namespace qv {
namespace {

using test::press_backspace;
using test::press_enter;
using test::press_escape;
using test::press_extended;
using test::row_dump;
using test::screen_dump;
using test::type_line;
using test::type_text;

class LineEditor : public ::testing::Test {
 protected:
  // The prompt at the given row, then the editor on the same row right after it.
  Text read_after_prompt(int row, const Text& prompt = "parametro a: ") {
    // Console coordinates are 1-based: (1, 4) is device cell {0, 3}, which is why each test dumps
    // row - 1.
    set_cursor(console, 1, row);
    print_text(console, prompt);
    return read_input_line(console);
  }

  MemoryConsole device;
  NoConsoleWindow frame;
  // Declared after device and frame because members initialize in declaration order and the
  // console is built from both.
  Console console{device, frame};
};

TEST_F(LineEditor, EnterOnAnEmptyLineGivesTheEmptyTextAndEndsTheRow) {
  press_enter(device);
  EXPECT_EQ(read_after_prompt(4), "");
  // The bracketed number is the colour of the cells that follow it.
  EXPECT_EQ(row_dump(device, 3), "[7]parametro a:");
  EXPECT_EQ(device.cursor(), (Coord{0, 4}));
}

TEST_F(LineEditor, TypedCharactersAreEchoedAfterThePromptAndReturned) {
  set_colour(console, 15);
  type_line(device, "-2.5e1,x");
  EXPECT_EQ(read_after_prompt(4), "-2.5e1,x");
  // The echo uses the colour set before the read, while the cells past the text keep colour 7.
  EXPECT_EQ(row_dump(device, 3), "[15]parametro a: -2.5e1,x[7]");
  EXPECT_EQ(device.cursor(), (Coord{0, 4}));
  EXPECT_EQ(device.queued_input(), 1u);  // Enter's release, left for the next reader
}

TEST_F(LineEditor, BackspaceRemovesTheLastCharacter) {
  type_text(device, "12");
  press_backspace(device);
  type_line(device, "3");
  EXPECT_EQ(read_after_prompt(4), "13");
  EXPECT_EQ(row_dump(device, 3), "[7]parametro a: 13");
}

// Backspace stops where the read began, so of the two presses after one character only the first
// does anything.
TEST_F(LineEditor, BackspaceOnAnEmptyLineNeverErasesThePrompt) {
  press_backspace(device);
  type_text(device, "7");
  press_backspace(device);
  press_backspace(device);
  press_enter(device);
  EXPECT_EQ(read_after_prompt(4), "");
  EXPECT_EQ(row_dump(device, 3), "[7]parametro a:");
  EXPECT_EQ(device.cursor(), (Coord{0, 4}));
}

TEST_F(LineEditor, KeysWithoutMeaningChangeNeitherLineNorScreen) {
  struct Case {
    const char* name;
    std::uint8_t character;
    std::uint16_t scan_code;
    std::uint32_t modifiers;
  };
  // Control characters, keys with no character and a printable character with Alt held are all
  // dropped. The 5 and 6 around each one must still form one unbroken line.
  const Case cases[] = {
      {"Tab", 9, scan_tab, 0},        {"Esc", 27, scan_escape, 0},
      {"Esc without character", 0, 1, 0},   {"Ctrl+Enter", 10, scan_enter, modifier_left_ctrl},
      {"Ctrl+A", 1, 30, modifier_left_ctrl}, {"Ctrl+G", 7, 34, modifier_left_ctrl},
      {"Ctrl+L", 12, 38, modifier_left_ctrl}, {"Ctrl+N", 14, 49, modifier_left_ctrl},
      {"Ctrl+_", 31, 12, modifier_left_ctrl | modifier_shift},
      {"arrow left", 0, scan_left, modifier_enhanced_key}, {"Home", 0, scan_home, 0},
      {"End", 0, 79, 0},                    {"Insert", 0, scan_insert, modifier_enhanced_key},
      {"Delete", 0, scan_delete, modifier_enhanced_key},   {"F1", 0, scan_f1, 0},
      {"F11", 0, scan_f11, 0},        {"Alt+X", 'x', 45, modifier_left_alt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_screen(console);
    type_text(device, "5");
    device.push_key(c.character, c.scan_code, c.modifiers);
    type_line(device, "6");
    EXPECT_EQ(read_after_prompt(2), "56");
    EXPECT_EQ(row_dump(device, 1), "[7]parametro a: 56");
    EXPECT_EQ(row_dump(device, 2), "[7]");
    EXPECT_EQ(device.cursor(), (Coord{0, 2}));
  }
}

TEST_F(LineEditor, EveryByteFrom32To255IsALineCharacter) {
  const Text typed{' ', '~', static_cast<char>(127), static_cast<char>(128), static_cast<char>(253),
                   static_cast<char>(255)};
  type_line(device, typed);
  EXPECT_EQ(read_after_prompt(1, ""), typed);
  // row_dump shows some bytes as \x escapes and others as screen glyphs, but the returned text
  // holds the raw bytes.
  EXPECT_EQ(row_dump(device, 0), "[7] ~\\x7F\\x80²\\xFF");
}

TEST_F(LineEditor, LongLineWrapsAndBackspaceAtColumnOneErasesTheRowAbove) {
  const std::string to_the_edge(67, '9');  // "parametro a: " takes 13 of the 80 columns
  type_text(device, to_the_edge);
  // The first wait comes after the 67 digits: 13 + 67 = 80 cells fill row 3, and the cursor wraps
  // to {0, 4}.
  device.on_wait([&](MemoryConsole& console_device) {
    EXPECT_EQ(console_device.cursor(), (Coord{0, 4}));
    press_backspace(console_device);
    type_text(console_device, "ab");
    press_enter(console_device);
  });
  EXPECT_EQ(read_after_prompt(4), std::string(66, '9') + "ab");
  // Backspace at {0, 4} blanks {79, 3}. 'a' then refills that cell, and 'b' wraps onto row 4.
  EXPECT_EQ(row_dump(device, 3), "[7]parametro a: " + std::string(66, '9') + "a");
  EXPECT_EQ(row_dump(device, 4), "[7]b");
  EXPECT_EQ(device.cursor(), (Coord{0, 5}));
}

TEST_F(LineEditor, BackspaceAfterFillingTheBottomRightCellNeverScrolls) {
  set_cursor(console, 1, 24);
  print_text(console, "row 24");
  type_text(device, std::string(67, '8'));
  struct Seen {
    std::string screen;
    Coord cursor;
    bool pending_scroll;
  };
  std::vector<Seen> seen;
  device.on_wait([&](MemoryConsole& console_device) {
    // Records each wait's screen, cursor and deferred-scroll flag before answering that wait.
    seen.push_back({screen_dump(console_device), console_device.cursor(), console.pending_scroll});
    if (seen.size() == 1) press_backspace(console_device);
    if (seen.size() == 2) press_enter(console_device);
  });
  EXPECT_EQ(read_after_prompt(25, "parametro c: "), std::string(66, '8'));
  ASSERT_EQ(seen.size(), 2u);

  const std::string row_24 = "[7]row 24\n";
  // At the first wait the bottom row is full and the cursor sits at {0, 24}. The scroll is only
  // pending, so the screen has not moved yet.
  EXPECT_EQ(seen[0].screen.substr(seen[0].screen.find(row_24)), row_24 + "[7]parametro c: " + std::string(67, '8') + "\n");
  EXPECT_EQ(seen[0].cursor, (Coord{0, 24}));
  EXPECT_TRUE(seen[0].pending_scroll);

  EXPECT_EQ(seen[1].screen.substr(seen[1].screen.find(row_24)), row_24 + "[7]parametro c: " + std::string(66, '8') + "\n");
  // Backspace cancels the pending scroll and steps back to {79, 24}, so the 67th character never
  // scrolled the screen.
  EXPECT_EQ(seen[1].cursor, (Coord{79, 24}));
  EXPECT_FALSE(seen[1].pending_scroll);

  // Only Enter scrolls: every row moves up one, which leaves the prompt row at 23 and row 24
  // blank.
  EXPECT_EQ(row_dump(device, 22), "[7]row 24");
  EXPECT_EQ(row_dump(device, 23), "[7]parametro c: " + std::string(66, '8'));
  EXPECT_EQ(row_dump(device, 24), "[7]");
  EXPECT_EQ(device.cursor(), (Coord{0, 24}));
}

TEST_F(LineEditor, BackspaceFromTheTopLeftCellBlanksTheLastCellOfTheTopRow) {
  set_cursor(console, 1, 1);
  print_text(console, std::string(80, 'T'));
  type_text(device, "a");
  Coord after_backspace;
  int waits = 0;
  device.on_wait([&](MemoryConsole& console_device) {
    if (++waits == 1) {
      set_cursor(console, 1, 1);  // the cell before the cursor is now the one before the top-left cell
      press_backspace(console_device);
    } else {
      after_backspace = console_device.cursor();
      press_enter(console_device);
    }
  });
  EXPECT_EQ(read_input_line(console), "");
  // From {0, 0} there is no row above, so Backspace blanks the top row's last cell and stays
  // there. The echoed 'a' remains on screen while the returned line is empty.
  EXPECT_EQ(after_backspace, (Coord{79, 0}));
  EXPECT_EQ(row_dump(device, 0), "[7]" + std::string(79, 'T'));
  EXPECT_EQ(row_dump(device, 1), "[7]a");
  EXPECT_EQ(device.cursor(), (Coord{0, 1}));
}

TEST_F(LineEditor, LineStopsAtTenThousandCharactersButBackspaceAndEnterStillWork) {
  type_text(device, std::string(10000, 'a'));
  // With 10000 characters held, X and Y are dropped. Backspace still frees one place, and Z takes
  // it.
  type_text(device, "XY");
  press_backspace(device);
  type_line(device, "Z");
  const Text line = read_after_prompt(1, "");
  EXPECT_EQ(line, std::string(9999, 'a') + "Z");
  // 10000 cells fill 125 rows exactly; the last one shows what Backspace and Z left there.
  EXPECT_EQ(row_dump(device, 22), "[7]" + std::string(79, 'a') + "Z");
  EXPECT_EQ(row_dump(device, 21), "[7]" + std::string(80, 'a'));
  EXPECT_EQ(row_dump(device, 23), "[7]");
  EXPECT_EQ(row_dump(device, 24), "[7]");
  EXPECT_EQ(device.cursor(), (Coord{0, 24}));
}

TEST_F(LineEditor, TypeAheadIsUsedInOrderAndKeysAfterEnterStayQueued) {
  type_line(device, "1");
  type_line(device, "22");
  press_escape(device);
  // Each read stops at its own Enter and leaves the rest queued for the next read.
  EXPECT_EQ(read_after_prompt(4), "1");
  EXPECT_EQ(read_after_prompt(5, "parametro b: "), "22");
  // The Escape after the second Enter is still waiting for a plain key reader.
  EXPECT_EQ(wait_key(device), "\x1b");
}

TEST_F(LineEditor, HiddenCursorShowsWhileTypingAndHidesAfterEnter) {
  console.cursor_shape = CursorShape{25, false};
  device.set_cursor_shape(CursorShape{25, false});
  type_text(device, "4");
  CursorShape while_typing;
  device.on_wait([&](MemoryConsole& console_device) {
    while_typing = console_device.shape();
    // During the read the console marks that the hidden shape must be restored, while its recorded
    // shape stays hidden.
    EXPECT_TRUE(console.cursor_restore_mark);
    EXPECT_FALSE(console.cursor_shape.visible);
    press_enter(console_device);
  });
  EXPECT_EQ(read_after_prompt(4), "4");
  EXPECT_EQ(while_typing, (CursorShape{25, true}));
  EXPECT_EQ(device.shape(), (CursorShape{25, false}));
  EXPECT_FALSE(console.cursor_restore_mark);
}

TEST_F(LineEditor, VisibleCursorIsNotTouched) {
  console.cursor_shape = CursorShape{25, true};
  device.set_cursor_shape(CursorShape{60, true});
  type_line(device, "4");
  EXPECT_EQ(read_after_prompt(4), "4");
  // The device keeps its size of 60 rather than the console's 25, so the editor wrote no shape.
  EXPECT_EQ(device.shape(), (CursorShape{60, true}));
  EXPECT_FALSE(console.cursor_restore_mark);
}

TEST_F(LineEditor, KeyboardGoneMidLineHidesTheCursorAgain) {
  console.cursor_shape = CursorShape{25, false};
  device.set_cursor_shape(CursorShape{25, false});
  type_text(device, "12");
  // With the queue empty and no on_wait handler, the wait ends in KeyboardClosed before any Enter
  // arrives.
  EXPECT_THROW(read_after_prompt(4), KeyboardClosed);
  // Even after the throw, the hidden shape is back and the mark is cleared.
  EXPECT_EQ(device.shape(), (CursorShape{25, false}));
  EXPECT_FALSE(console.cursor_restore_mark);
}

}  // namespace
}  // namespace qv
