/*
 * Checks WindowsConsole against a real console rather than a fake one. The fixture opens a screen
 * buffer of its own and the console input, with raw input and an 80x25 blank buffer. It writes
 * through the device and reads cells back with the console's wide functions, mapping each glyph
 * back to its code page 850 byte. A parameterised fixture repeats the glyph and key checks under
 * four console code pages and restores the originals. Another fixture saves and restores the
 * standard handles and modes around open_console_handles. The last tests cover Ctrl+C handler
 * order and the console window search.
 */
#include "platform/windows/windows_console.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "text/code_page_850.h"

namespace qv {
namespace {

// The device on a screen buffer of its own, so that the test runner's output on the active
// buffer never mixes with the cells under test, and on a console input it can fill itself
// (the handles are made before the device that copies them).
class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both handles are created as the fixture is built, so a missing console shows up here as an
    // invalid screen buffer.
    if (screen_ == INVALID_HANDLE_VALUE) {
      // wine gives a console only to a program started on a terminal (ctest's pipes are none);
      // the test windows_console_on_a_terminal runs this program on one.
      GTEST_SKIP() << "no console to test on";
    }
    ASSERT_NE(keyboard_, INVALID_HANDLE_VALUE);
    // Raw keys, as the program reads them: no Ctrl+C taken out of the queue.
    ASSERT_TRUE(GetConsoleMode(keyboard_, &keyboard_mode_));
    ASSERT_TRUE(SetConsoleMode(keyboard_, 0));
    // Clears any keys already waiting, so the input tests see only the records they queue
    // themselves.
    FlushConsoleInputBuffer(keyboard_);
    device_.set_window(Rect{0, 0, 79, 24});  // a larger window would keep the buffer from shrinking
    ASSERT_TRUE(device_.set_buffer_size(80, 25));
    // Later helpers size their reads from info_.columns, so info_ must hold the buffer's real
    // size.
    ASSERT_TRUE(device_.buffer_info(info_));
    ASSERT_EQ(info_.columns, 80);
    ASSERT_EQ(info_.rows, 25);
    // Every cell starts as a blank with attribute 7. This is the Cell{' ', 7} that untouched cells
    // are compared with, and row_text trims it away.
    device_.fill_characters(' ', 80 * 25, Coord{0, 0});
    device_.fill_attributes(7, 80 * 25, Coord{0, 0});
  }

  void TearDown() override {
    // TearDown also runs after a skip, so each handle is released only if it was opened.
    if (keyboard_ != INVALID_HANDLE_VALUE) {
      SetConsoleMode(keyboard_, keyboard_mode_);
      CloseHandle(keyboard_);
    }
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  }

  // The cells of one row as the console holds them, read back with its own wide function.
  std::vector<CHAR_INFO> shown_row(int y) {
    // One CHAR_INFO per column; area names the single row y from column 0 to the last column.
    std::vector<CHAR_INFO> read(static_cast<std::size_t>(info_.columns));
    SMALL_RECT area{0, static_cast<SHORT>(y), static_cast<SHORT>(info_.columns - 1), static_cast<SHORT>(y)};
    EXPECT_TRUE(ReadConsoleOutputW(screen_, read.data(), COORD{static_cast<SHORT>(info_.columns), 1}, COORD{0, 0},
                                   &area));
    return read;
  }

  // The cells of one row, each character the byte of code page 850 whose glyph it shows.
  std::vector<Cell> row(int y) {
    std::vector<Cell> cells;
    for (const CHAR_INFO& cell : shown_row(y)) {
      // A character with no code page 850 byte records a failure and stands as '?', so the rest of
      // the row can still be compared.
      const std::optional<std::uint8_t> byte = cp850_byte(cell.Char.UnicodeChar);
      EXPECT_TRUE(byte) << "row " << y << " shows U+" << std::hex << unsigned{cell.Char.UnicodeChar} << ", no byte's glyph";
      cells.push_back(Cell{byte.value_or('?'), static_cast<std::uint8_t>(cell.Attributes)});
    }
    return cells;
  }

  // The characters of one row, trailing blanks removed.
  std::string row_text(int y) {
    std::string text;
    for (const Cell& cell : row(y)) text += static_cast<char>(cell.character);
    // Worked example: "abc" followed by blanks has its last non-blank at 2, so the first 3
    // characters are kept. An all-blank row gives npos, and npos + 1 wraps to 0, giving an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  void write_text(Coord at, const std::string& text, std::uint8_t attribute = 7) {
    std::vector<Cell> cells;
    // Each byte of text becomes one cell, all with the same attribute.
    for (char character : text) cells.push_back(Cell{static_cast<std::uint8_t>(character), attribute});
    device_.write_row(at, cells.data(), static_cast<int>(cells.size()));
  }

  void push_input(const INPUT_RECORD& record) {
    DWORD written = 0;
    // Queues the record on the console input as if it had been typed, for the device's peek and
    // remove to find.
    ASSERT_TRUE(WriteConsoleInputW(keyboard_, &record, 1, &written));
    ASSERT_EQ(written, 1u);
  }

  // Made at member initialisation, before device_, because device_ copies these handles when it is
  // built.
  HANDLE screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
  HANDLE keyboard_ = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  WindowsConsole device_{WindowsConsoleHandles{screen_, screen_, keyboard_}};
  BufferInfo info_;
  DWORD keyboard_mode_ = 0;
};

// The virtual key is always 0x41 whatever the character, so converted records are checked against
// 0x41.
INPUT_RECORD key_event(bool down, WCHAR character, WORD scan_code, DWORD modifiers) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = 0x41;
  record.Event.KeyEvent.wVirtualScanCode = scan_code;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = modifiers;
  return record;
}

TEST_F(WindowsConsoleTest, CellsReadBackWithEveryByteAndAttribute) {
  // Bytes 0, 10 and 13 are control codes and 253 lies above ASCII; each must come back as the same
  // byte with its attribute.
  const std::vector<Cell> cells = {{'A', 0x0F}, {253, 0x0B}, {0, 0x0E}, {10, 0x1F}, {13, 0x70}, {'z', 0x07}};
  device_.write_row(Coord{3, 2}, cells.data(), static_cast<int>(cells.size()));
  const std::vector<Cell> shown = row(2);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i) + ", byte " + std::to_string(cells[i].character));
    EXPECT_EQ(shown[3 + i], cells[i]);
  }
  // The cells just before and after the written run keep the blank that SetUp wrote.
  EXPECT_EQ(shown[2], (Cell{' ', 7}));
  EXPECT_EQ(shown[9], (Cell{' ', 7}));
}

TEST_F(WindowsConsoleTest, ARowWriteStopsAtTheRowEnd) {
  // From column 77 of 80 only "abc" fits; "def" is dropped rather than carried onto row 5.
  write_text(Coord{77, 4}, "abcdef", 0x0B);
  EXPECT_EQ(row_text(4), std::string(77, ' ') + "abc");
  EXPECT_EQ(row_text(5), "");
}

TEST_F(WindowsConsoleTest, ALongRowIsWrittenWhole) {
  // Longer than the 256 cells the device copies at a time.
  ASSERT_TRUE(device_.set_buffer_size(300, 25));
  // Refreshes info_ so that shown_row reads all 300 columns, not the 80 from SetUp.
  ASSERT_TRUE(device_.buffer_info(info_));
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
  write_text(Coord{0, 1}, text);
  EXPECT_EQ(row_text(1), text);
}

TEST_F(WindowsConsoleTest, ScrollUpMovesEveryRowAndFillsTheBottomRow) {
  write_text(Coord{0, 0}, "top");
  write_text(Coord{0, 1}, "second");
  write_text(Coord{5, 24}, "bottom", 0x0F);
  // Set away from any row the scroll touches, to show the scroll leaves the cursor where it was.
  ASSERT_TRUE(device_.set_cursor_position(Coord{4, 7}));

  device_.scroll_up(Cell{' ', 0x0E});

  EXPECT_EQ(row_text(0), "second");
  // The bottom row moves up one with its attribute 0x0F kept, and row 24 takes the fill cell.
  EXPECT_EQ(row_text(23), "     bottom");
  EXPECT_EQ(row(23)[5], (Cell{'b', 0x0F}));
  for (const Cell& cell : row(24)) ASSERT_EQ(cell, (Cell{' ', 0x0E}));
  ASSERT_TRUE(device_.buffer_info(info_));
  EXPECT_EQ(info_.cursor, (Coord{4, 7}));
}

TEST_F(WindowsConsoleTest, FillsRunRowAfterRowAndStopAtTheBufferEnd) {
  // 85 cells from column 77 of row 1 are 3 on row 1, 80 filling row 2 and the last 2 on row 3 (3 +
  // 80 + 2 = 85).
  device_.fill_characters('#', 85, Coord{77, 1});
  EXPECT_EQ(row_text(1), std::string(77, ' ') + "###");
  EXPECT_EQ(row_text(2), std::string(80, '#'));
  EXPECT_EQ(row_text(3), "##");

  // Three attributes from column 79 of row 1 land on that column and then on columns 0 and 1 of
  // row 2; the characters keep their '#'.
  device_.fill_attributes(0x1E, 3, Coord{79, 1});
  EXPECT_EQ(row(1)[78], (Cell{'#', 7}));
  EXPECT_EQ(row(1)[79], (Cell{'#', 0x1E}));
  EXPECT_EQ(row(2)[1], (Cell{'#', 0x1E}));
  EXPECT_EQ(row(2)[2], (Cell{'#', 7}));

  // From column 78 of the last row only 2 cells remain, and the fill stops there instead of
  // wrapping to row 0.
  device_.fill_characters('*', 1000, Coord{78, 24});  // more than the buffer holds
  EXPECT_EQ(row_text(24), std::string(78, ' ') + "**");
  EXPECT_EQ(row_text(0), "");
}

TEST_F(WindowsConsoleTest, CursorMovesInsideTheBufferOnly) {
  struct Case {
    Coord position;
    bool accepted;
  };
  const Case cases[] = {
      {{0, 0}, true},   {{79, 24}, true},   {{80, 0}, false},    {{0, 25}, false},
      {{-1, 3}, false}, {{3, -1}, false},   {{65616, 3}, false}, {{3, 65561}, false},
  };
  ASSERT_TRUE(device_.set_cursor_position(Coord{10, 10}));
  // A refused move must leave the cursor where the last accepted one put it, which expected tracks
  // through the loop.
  Coord expected{10, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE("cursor to " + std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
    EXPECT_EQ(device_.set_cursor_position(c.position), c.accepted);
    if (c.accepted) expected = c.position;
    ASSERT_TRUE(device_.buffer_info(info_));
    EXPECT_EQ(info_.cursor, expected);
  }
}

TEST_F(WindowsConsoleTest, TextAttributeAndCursorShapeReachTheConsole) {
  device_.set_text_attribute(0x1E);
  CONSOLE_SCREEN_BUFFER_INFO console{};
  // Read straight from the console, not through the device, so the attribute is known to have
  // reached the buffer.
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &console));
  EXPECT_EQ(console.wAttributes, 0x1E);

  // Each shape is checked twice: by the console's own cursor info and by the device's
  // cursor_shape.
  for (const CursorShape shape : {CursorShape{25, true}, CursorShape{100, false}, CursorShape{10, true}}) {
    SCOPED_TRACE("cursor size " + std::to_string(shape.size) + (shape.visible ? " visible" : " hidden"));
    device_.set_cursor_shape(shape);
    CONSOLE_CURSOR_INFO cursor{};
    ASSERT_TRUE(GetConsoleCursorInfo(screen_, &cursor));
    EXPECT_EQ(cursor.dwSize, static_cast<DWORD>(shape.size));
    EXPECT_EQ(cursor.bVisible != FALSE, shape.visible);
    CursorShape read;
    ASSERT_TRUE(device_.cursor_shape(read));
    EXPECT_EQ(read, shape);
  }
}

TEST_F(WindowsConsoleTest, CursorShapeComesFromStandardOutputWhenTheScreenHasNone) {
  // The screen handle is invalid and the second handle is the same buffer device_ draws on. The
  // shape set through device_ must therefore be read through that handle.
  WindowsConsole no_screen(WindowsConsoleHandles{INVALID_HANDLE_VALUE, screen_, keyboard_});
  device_.set_cursor_shape(CursorShape{40, true});
  CursorShape read;
  ASSERT_TRUE(no_screen.cursor_shape(read));
  EXPECT_EQ(read, (CursorShape{40, true}));

  // With default handles there is no console at all, and cursor_shape reports failure.
  WindowsConsole no_console(WindowsConsoleHandles{});
  EXPECT_FALSE(no_console.cursor_shape(read));
}

TEST_F(WindowsConsoleTest, TitleIsSetAndReadBack) {
  // The console title is shared with the test runner, so it is saved here and put back at the end.
  const Text before = device_.title();
  device_.set_title("Quintoravela");
  EXPECT_EQ(device_.title(), "Quintoravela");
  device_.set_title("");
  EXPECT_EQ(device_.title(), "");
  device_.set_title(before);
}

TEST_F(WindowsConsoleTest, BufferAndWindowSizesWithinTheirLimits) {
  ASSERT_TRUE(device_.set_buffer_size(100, 40));
  ASSERT_TRUE(device_.set_window(Rect{0, 0, 59, 19}));
  ASSERT_TRUE(device_.buffer_info(info_));
  EXPECT_EQ(info_.columns, 100);
  EXPECT_EQ(info_.rows, 40);
  EXPECT_EQ(info_.window, (Rect{0, 0, 59, 19}));

  // The buffer has columns 0 to 99, so a right edge of 100 reaches past it.
  EXPECT_FALSE(device_.set_window(Rect{0, 0, 100, 19})) << "one column past the buffer";
  // Sizes that do not fit the console's 16-bit sizes are refused, never wrapped to small ones.
  EXPECT_FALSE(device_.set_buffer_size(65536 + 80, 25));
  // A negative or zero size is refused like the oversized one.
  EXPECT_FALSE(device_.set_buffer_size(80, -25));
  EXPECT_FALSE(device_.set_buffer_size(0, 25));
  // After the refusals the buffer still has the 100 by 40 size set above.
  ASSERT_TRUE(device_.buffer_info(info_));
  EXPECT_EQ(info_.columns, 100);
  EXPECT_EQ(info_.rows, 40);
}

TEST_F(WindowsConsoleTest, InputRecordsArePeekedRemovedAndConvertedInOrder) {
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  // Four records are queued in order: a key down, its key up, a focus change and an AltGr key.
  push_input(key_event(true, 'A', 30, SHIFT_PRESSED | CAPSLOCK_ON));
  push_input(key_event(false, 'A', 30, SHIFT_PRESSED));
  push_input(focus);
  push_input(key_event(true, L'\u00E8', 26, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED));

  ASSERT_TRUE(device_.wait_for_input()) << "a queued record ends the wait at once";
  InputRecord record;
  ASSERT_TRUE(device_.peek_input(record));
  ASSERT_TRUE(device_.peek_input(record)) << "a peek leaves the record queued";
  EXPECT_EQ(record.kind, input_event_key);
  // SHIFT_PRESSED and CAPSLOCK_ON become modifier_shift and modifier_caps_lock; the repeat count,
  // virtual key, scan code and character pass through.
  EXPECT_EQ(record.key, (KeyEventRecord{true, 1, 0x41, 30, 'A', modifier_shift | modifier_caps_lock}));
  ASSERT_TRUE(device_.remove_input());

  ASSERT_TRUE(device_.peek_input(record));
  EXPECT_FALSE(record.key.key_down);
  ASSERT_TRUE(device_.remove_input());

  ASSERT_TRUE(device_.peek_input(record));
  EXPECT_EQ(record.kind, input_event_focus);
  ASSERT_TRUE(device_.remove_input());

  ASSERT_TRUE(device_.peek_input(record));
  EXPECT_EQ(record.key.character, 0x8A) << "è of code page 850";
  EXPECT_EQ(record.key.scan_code, 26);
  // Right Alt with left Ctrl, as AltGr arrives, becomes the two separate modifier bits.
  EXPECT_EQ(record.key.modifiers, modifier_right_alt | modifier_left_ctrl);
  ASSERT_TRUE(device_.remove_input());

  // Once the four records are removed the queue is empty, so a peek finds nothing.
  EXPECT_FALSE(device_.peek_input(record))
      << "a record nobody queued: kind " << record.kind << ", scan code " << record.key.scan_code;
  EXPECT_FALSE(device_.remove_input()) << "removing from an empty queue must not wait";
}

// The same glyphs and keys whatever code page the console is set to: a user's `chcp` changes
// nothing on the program's screen.
class WindowsConsoleCodePageTest : public WindowsConsoleTest, public ::testing::WithParamInterface<UINT> {
 protected:
  void SetUp() override {
    WindowsConsoleTest::SetUp();
    // If the base SetUp skipped or failed, the code pages are neither read nor changed. TearDown's
    // zero checks then restore nothing.
    if (IsSkipped() || HasFatalFailure()) return;
    input_code_page_ = GetConsoleCP();
    output_code_page_ = GetConsoleOutputCP();
    ASSERT_TRUE(SetConsoleCP(GetParam()));
    ASSERT_TRUE(SetConsoleOutputCP(GetParam()));
  }
  void TearDown() override {
    // A value of 0 means SetUp never saved that code page.
    if (input_code_page_ != 0) SetConsoleCP(input_code_page_);
    if (output_code_page_ != 0) SetConsoleOutputCP(output_code_page_);
    WindowsConsoleTest::TearDown();
  }

  UINT input_code_page_ = 0;
  UINT output_code_page_ = 0;
};

TEST_P(WindowsConsoleCodePageTest, CellsFillsScrollsAndTitleShowCodePage850Glyphs) {
  // All 256 bytes, 64 to a row from row 1; the scroll then moves them to rows 0-3.
  for (int byte = 0; byte < 256; ++byte) {
    const Cell cell{static_cast<std::uint8_t>(byte), 0x0F};
    // Byte b goes to column b % 64 of row 1 + b / 64. Byte 253, for example, goes to column 61 of
    // row 4, which the scroll moves to row 3.
    device_.write_row(Coord{byte % 64, 1 + byte / 64}, &cell, 1);
  }
  // The scroll shifts rows 1 to 4 up to rows 0 to 3 and fills row 24 with byte 253.
  device_.scroll_up(Cell{253, 0x0E});
  // Two cells from the last column of row 10: that column and then column 0 of row 11.
  device_.fill_characters(253, 2, Coord{79, 10});

  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    EXPECT_EQ(shown_row(byte / 64)[static_cast<std::size_t>(byte % 64)].Char.UnicodeChar,
              static_cast<WCHAR>(cp850_glyph(static_cast<std::uint8_t>(byte))));
  }
  EXPECT_EQ(shown_row(253 / 64)[253 % 64].Char.UnicodeChar, L'\u00B2');
  EXPECT_EQ(shown_row(24)[0].Char.UnicodeChar, L'\u00B2') << "the scroll's fill";
  EXPECT_EQ(shown_row(10)[79].Char.UnicodeChar, L'\u00B2') << "the fill";
  EXPECT_EQ(shown_row(11)[0].Char.UnicodeChar, L'\u00B2') << "the fill's second cell";

  const Text before = device_.title();
  // The title is built from bytes; byte 253 must reach the console as U+00B2 and read back as byte
  // 253.
  device_.set_title(Text("ax") + static_cast<char>(253) + "+bx+c");
  std::array<WCHAR, 64> title{};
  GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
  EXPECT_EQ(std::wstring(title.data()), L"ax\u00B2+bx+c");
  EXPECT_EQ(device_.title(), Text("ax") + static_cast<char>(253) + "+bx+c");
  // Set with the wide function to a character code page 850 lacks, which must then come back as
  // '?'.
  SetConsoleTitleW(L"\u20AC 1");
  EXPECT_EQ(device_.title(), "? 1") << "a character code page 850 lacks";
  device_.set_title(before);
}

TEST_P(WindowsConsoleCodePageTest, KeysGiveTheBytesOfCodePage850) {
  struct Case {
    const char* name;
    WCHAR typed;
    WORD scan_code;
    DWORD modifiers;
    // The cases are queued in order; those without a character must be dropped by the device, so
    // the loop below skips them.
    std::optional<std::uint8_t> character;  // none: no key at all
  };
  const Case cases[] = {
      {"digit", L'1', 2, 0, '1'},
      {"e acute", L'\u00E9', 0, 0, 0x82},
      {"superscript two", L'\u00B2', 0, 0, 253},
      {"Enter", L'\r', 28, 0, 13},
      {"Esc", L'\x1b', 1, 0, 27},
      {"Ctrl+C", L'\x03', 46, LEFT_CTRL_PRESSED, 3},
      {"the glyph of byte 1", L'\u263A', 0, 0, std::nullopt},
      {"a CJK character", L'\u4E2D', 0, 0, std::nullopt},
      {"euro sign", L'\u20AC', 18, 0, std::nullopt},
      {"AltGr+E, a euro sign", L'\u20AC', 18, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, 0},
      {"Alt with a character and no key", L'\u20AC', 0, LEFT_ALT_PRESSED, std::nullopt},
      {"F1", 0, 59, 0, 0},
  };
  for (const Case& c : cases) push_input(key_event(true, c.typed, c.scan_code, c.modifiers));

  InputRecord record;
  for (const Case& c : cases) {
    // No record is expected for this case, so nothing is peeked for it.
    if (!c.character) continue;
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(device_.peek_input(record));
    EXPECT_EQ(record.key.character, *c.character);
    EXPECT_EQ(record.key.scan_code, c.scan_code);
    EXPECT_EQ(record.key.modifiers, c.modifiers);
    ASSERT_TRUE(device_.remove_input());
  }
  // Every expected record has been removed, and none of the dropped ones may remain.
  EXPECT_FALSE(device_.peek_input(record)) << "left over: character " << int{record.key.character} << ", scan code "
                                           << record.key.scan_code;
}

// Each code page becomes part of the test's name, so a failure shows which one it ran under.
INSTANTIATE_TEST_SUITE_P(CodePages, WindowsConsoleCodePageTest, ::testing::Values(437u, 850u, 1252u, 65001u),
                         [](const ::testing::TestParamInfo<UINT>& info) { return std::to_string(info.param); });

TEST(WindowsConsoleWithoutKeyboard, WaitForInputReportsTheKeyboardGone) {
  // With no handles, each input call returns false at once instead of waiting.
  WindowsConsole device(WindowsConsoleHandles{});
  InputRecord record;
  EXPECT_FALSE(device.peek_input(record));
  EXPECT_FALSE(device.remove_input());
  EXPECT_FALSE(device.wait_for_input());
}

// The handles and modes the program starts with; the test runner's own are put back after.
class ConsoleHandlesTest : public WindowsConsoleTest {
 protected:
  void SetUp() override {
    WindowsConsoleTest::SetUp();
    if (IsSkipped()) return;
    standard_input_ = GetStdHandle(STD_INPUT_HANDLE);
    standard_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    standard_error_ = GetStdHandle(STD_ERROR_HANDLE);
    // These saved modes are put back by TearDown along with the standard handles.
    GetConsoleMode(standard_output_, &output_mode_);
    GetConsoleMode(keyboard_, &input_mode_);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      SetStdHandle(STD_INPUT_HANDLE, standard_input_);
      SetStdHandle(STD_OUTPUT_HANDLE, standard_output_);
      SetConsoleMode(standard_output_, output_mode_);
      SetConsoleMode(keyboard_, input_mode_);
    }
    WindowsConsoleTest::TearDown();
  }

  HANDLE standard_input_ = INVALID_HANDLE_VALUE;
  HANDLE standard_output_ = INVALID_HANDLE_VALUE;
  HANDLE standard_error_ = INVALID_HANDLE_VALUE;
  DWORD output_mode_ = 0;
  DWORD input_mode_ = 0;
};

TEST_F(ConsoleHandlesTest, ScreenOnStandardOutputKeysFromTheConsoleInRawModeWhateverStandardInputIs) {
  const HANDLE file = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Line input, echo and processed Ctrl+C are turned on first, so the mode 0 checked below must
  // come from open_console_handles.
  SetConsoleMode(keyboard_, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  // Standard input is the NUL device, yet the keyboard must still be the console input.
  SetStdHandle(STD_INPUT_HANDLE, file);
  SetStdHandle(STD_OUTPUT_HANDLE, screen_);
  const WindowsConsoleHandles handles = open_console_handles();
  EXPECT_EQ(handles.screen_output, screen_);
  EXPECT_EQ(handles.standard_output, screen_);
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(handles.screen_output, &mode));
  // The screen is put in processed output with wrapping at the end of a line.
  EXPECT_EQ(mode, static_cast<DWORD>(ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT));
  ASSERT_TRUE(GetConsoleMode(handles.keyboard, &mode)) << "the keyboard is the console input, not the file";
  EXPECT_EQ(mode, 0u) << "no line input, echo or processed Ctrl+C";
  // The test closes the keyboard handle that open_console_handles returned to it.
  CloseHandle(handles.keyboard);
  CloseHandle(file);
}

TEST_F(ConsoleHandlesTest, ScreenOnStandardErrorWhenStandardOutputIsRedirected) {
  const HANDLE file = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // With standard output on the NUL device the screen must come from standard error, while
  // standard_output stays the file.
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  const WindowsConsoleHandles handles = open_console_handles();
  EXPECT_EQ(handles.screen_output, standard_error_);
  EXPECT_EQ(handles.standard_output, file);
  CloseHandle(handles.keyboard);
  CloseHandle(file);
}

// Where a Ctrl+C event goes: the handler registered last sees it first and passes it on; the
// one registered before the program's start-up takes it only when the program's own did not.
struct CtrlCWitness {
  // Manual-reset event set by observe when a Ctrl+C reaches it, which the test waits on.
  static inline HANDLE seen = nullptr;
  // The thread that ran observe, so the test can wait for that thread to end.
  static inline DWORD seen_on_thread = 0;
  // Counts Ctrl+C events that reached fallback; changed only through InterlockedIncrement.
  static inline LONG reached_fallback = 0;

  static BOOL WINAPI observe(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    seen_on_thread = GetCurrentThreadId();
    SetEvent(seen);
    // Returning FALSE passes the event on to the handlers registered before this one.
    return FALSE;
  }
  // Takes the event in the program's place, so that a failure is reported instead of ending the tests.
  static BOOL WINAPI fallback(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    InterlockedIncrement(&reached_fallback);
    return TRUE;
  }
};

TEST_F(ConsoleHandlesTest, ACtrlCEventEndsNothing) {
  CtrlCWitness::seen = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(CtrlCWitness::seen, nullptr);
  // fallback is registered before open_console_handles and observe after it. A Ctrl+C therefore
  // reaches observe, then the program's handler, and fallback only if that handler passed it on.
  ASSERT_TRUE(SetConsoleCtrlHandler(CtrlCWitness::fallback, TRUE));
  const WindowsConsoleHandles handles = open_console_handles();
  ASSERT_TRUE(SetConsoleCtrlHandler(CtrlCWitness::observe, TRUE));

  // Process group 0 sends the event to every process sharing this console.
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  ASSERT_EQ(WaitForSingleObject(CtrlCWitness::seen, 10000), WAIT_OBJECT_0) << "the Ctrl+C event never came";
  // The handlers run on a thread of their own: once it ends, every handler that was going to see
  // the event has seen it.
  const HANDLE handler_thread = OpenThread(SYNCHRONIZE, FALSE, CtrlCWitness::seen_on_thread);
  // If the handler thread has already ended, OpenThread may fail and there is nothing to wait for.
  if (handler_thread != nullptr) {
    EXPECT_EQ(WaitForSingleObject(handler_thread, 10000), WAIT_OBJECT_0);
    CloseHandle(handler_thread);
  }
  // fallback was never reached, so the program's handler took the event.
  EXPECT_EQ(CtrlCWitness::reached_fallback, 0) << "the Ctrl+C event went past the program's handler";

  SetConsoleCtrlHandler(CtrlCWitness::observe, FALSE);
  SetConsoleCtrlHandler(CtrlCWitness::fallback, FALSE);
  CloseHandle(CtrlCWitness::seen);
  CloseHandle(handles.keyboard);
}

TEST(WindowsConsoleWindow, PausesAndChecksWindowChangesOnlyOffTheNtFamily) {
  EXPECT_EQ(windows_platform_id(), static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  // The version constant passed in decides the result; only the non-NT value reports window
  // changes as unreliable.
  EXPECT_TRUE(WindowsConsoleWindow(VER_PLATFORM_WIN32_NT).window_change_is_reliable());
  EXPECT_FALSE(WindowsConsoleWindow(VER_PLATFORM_WIN32_WINDOWS).window_change_is_reliable());
}

TEST_F(WindowsConsoleTest, WindowSearchLeavesTheTitleAsItWas) {
  device_.set_title("Quintoravela");
  WindowsConsoleWindow window(VER_PLATFORM_WIN32_NT);
  // hold_place reports whether the window was found; either way the title must be as it was.
  const bool found = window.hold_place();
  EXPECT_EQ(device_.title(), "Quintoravela");
  if (!found) return;  // wine's console on a terminal has no desktop window to find
  RECT before{};
  ASSERT_TRUE(GetWindowRect(GetConsoleWindow(), &before));
  // With painting frozen, restoring the place must leave the window rectangle unchanged.
  window.freeze_painting();
  window.restore_place();
  RECT after{};
  ASSERT_TRUE(GetWindowRect(GetConsoleWindow(), &after));
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
}  // namespace qv
