/*
 * Checks TerminalScreen by feeding each frame it renders from a MemoryConsole model into
 * AnsiTerminal, a small VT-style emulator that rebuilds cells, colours, cursor and title and
 * counts every byte it cannot accept as a fault. expect_shows then compares the emulator with the
 * model's window cell by cell, so each test follows the order: edit the model, call screen.frame,
 * feed the emulator, then call expect_shows. A TerminalScreen remembers what it last sent, so one
 * emulator must take every frame of a screen in turn. A fresh emulator only ever meets a first
 * frame, or a frame after resize or invalidate. Other checks pin exact frame bytes to show what a
 * frame leaves out.
 */
#include "platform/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/posix_io.h"
#include "text/code_page_850.h"

namespace qv {
namespace {

// A tiny VT-style terminal: enough of one to read the renderer's bytes back into cells. It takes
// only what a frame may hold and counts everything else as a fault.
class AnsiTerminal {
 public:
  // One cell as the emulator sees it: a decoded code point plus console colour numbers 0-15 set by
  // the last SGR. The 'X' default marks a cell that was never written or erased, so a frame that
  // leaves any cell untouched fails the glyph check.
  struct Cell {
    char32_t glyph = 'X';
    int foreground = -1;  // console colour; -1 is the terminal's own default
    int background = -1;
  };

  // Cells are kept row-major at index y * columns + x; cell() does no bounds check, so callers
  // must stay inside the grid.
  AnsiTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  // Each take call consumes one whole unit and returns the index just past it, so the loop always
  // moves forward. A unit is a CSI or OSC sequence, a CR, an LF or one UTF-8 character.
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = take(bytes, i);
  }

  const Cell& cell(int x, int y) const { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
  int cursor_x = 0;
  int cursor_y = 0;
  bool cursor_visible = true;
  // Raw UTF-8 bytes of the last OSC 2 title, taken from between "2;" and the BEL.
  std::string title;
  // GNU screen's way by default: erased cells take the terminal's own background, not the one in force.
  bool erases_in_default_colours = false;
  int faults = 0;   // control bytes, unknown sequences, writes past the screen
  int scrolls = 0;  // a renderer must never make the terminal scroll
  int clears = 0;

  // Re-encodes one row as UTF-8 so tests can compare it with a byte string; a cell holding U+00B2
  // becomes the two bytes C2 B2.
  std::string row_text(int y) const {
    std::string text;
    for (int x = 0; x < columns_; ++x) append_utf8(text, cell(x, y).glyph);
    return text;
  }

 private:
  // ESC followed by '[' or ']' opens a sequence, and CR and LF only move the cursor. Any other
  // byte below 0x20, and DEL, is a fault. Every remaining byte starts a UTF-8 character that fills
  // one cell.
  std::size_t take(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') return take_csi(bytes, i + 2);
    if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == ']') return take_osc(bytes, i + 2);
    if (byte == '\r') {
      cursor_x = 0;
      pending_wrap_ = false;
      return i + 1;
    }
    if (byte == '\n') {
      pending_wrap_ = false;
      // A line feed on the bottom row would scroll a real terminal, so here it is a fault and the
      // cursor stays on the last row.
      if (++cursor_y == rows_) fault("a line feed scrolled");
      cursor_y = std::min(cursor_y, rows_ - 1);
      return i + 1;
    }
    if (byte < 0x20 || byte == 0x7F) {
      ++faults;
      ADD_FAILURE() << "control byte " << int(byte) << " at " << i;
      return i + 1;
    }
    // The lead byte sets the length, and masking with 0x7F >> length keeps its payload bits.
    // Example: C2 B2 has length 2, 0xC2 & 0x1F = 0x02, then (0x02 << 6) | (0xB2 & 0x3F) = 0xB2,
    // the superscript two.
    std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) glyph = (glyph << 6) | (bytes[i + k] & 0x3F);
    put(glyph);
    return i + length;
  }

  // Collects parameter bytes in 0x30-0x3F (digits, ';', '?') and then reads the final byte. A
  // sequence cut off before its final byte is a fault and ends the feed.
  std::size_t take_csi(std::string_view bytes, std::size_t i) {
    std::string parameters;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) parameters += bytes[i++];
    if (i >= bytes.size()) {
      ++faults;
      return i;
    }
    const char final_byte = bytes[i];
    std::vector<int> values;
    // A leading '?' marks a private mode and is skipped when splitting. The split always yields at
    // least one value, with an empty field read as 0, so values[0] exists below: "" gives {0},
    // "4;14" gives {4, 14} and "?25" gives {25}.
    std::size_t start = parameters[0] == '?' ? 1 : 0;
    while (start <= parameters.size()) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      values.push_back(end > start ? std::stoi(parameters.substr(start, end - start)) : 0);
      start = end + 1;
    }
    if (parameters == "?25" && (final_byte == 'h' || final_byte == 'l')) {
      cursor_visible = final_byte == 'h';
    } else if (final_byte == 'H' && parameters[0] != '?') {
      // CUP is 1-based, and 0 or a missing value means 1: "\x1b[4;14H" puts the cursor at column
      // 13, row 3 counted from 0, and "\x1b[12H" at column 0, row 11.
      cursor_y = std::max(values[0], 1) - 1;
      cursor_x = values.size() > 1 ? std::max(values[1], 1) - 1 : 0;
      pending_wrap_ = false;
      if (cursor_x >= columns_ || cursor_y >= rows_) fault("move past the screen");
    } else if ((final_byte == 'C' || final_byte == 'D') && parameters[0] != '?') {
      cursor_x += (final_byte == 'C' ? 1 : -1) * std::max(values[0], 1);
      pending_wrap_ = false;
      if (cursor_x < 0 || cursor_x >= columns_) fault("move past the screen");
    } else if (final_byte == 'J' && parameters == "2") {
      erase(0, columns_ * rows_);  // in the colours in force, as terminals with erase-in-colour do
      ++clears;
    } else if (final_byte == 'J' && parameters.empty()) {
      // ED with no parameter erases from the cursor to the end of the screen, and the EL branch
      // below erases to the end of the cursor's row; both work on flat indices into the row-major
      // grid.
      erase(cursor_y * columns_ + cursor_x, columns_ * rows_);
    } else if (final_byte == 'K' && parameters.empty()) {
      erase(cursor_y * columns_ + cursor_x, (cursor_y + 1) * columns_);
    } else if (final_byte == 'm' && parameters[0] != '?') {
      for (const int value : values) sgr(value);
    } else {
      // Everything else is a fault: ED with a parameter other than 2, EL with any parameter, and
      // any private mode except cursor visibility. A frame may therefore use only the sequences
      // handled above.
      fault("unknown sequence CSI " + parameters + final_byte);
    }
    return i + 1;
  }

  // Accepts only OSC 2 ended by BEL; any other form is a fault and swallows the rest of the input.
  // A control byte inside the title is also a fault, since a terminal could act on it.
  std::size_t take_osc(std::string_view bytes, std::size_t i) {
    const std::size_t end = bytes.find('\a', i);
    if (end == std::string_view::npos || bytes.substr(i, 2) != "2;") {
      fault("bad OSC");
      return bytes.size();
    }
    title = std::string(bytes.substr(i + 2, end - i - 2));
    for (const char byte : title) {
      if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) fault("control byte in the title");
    }
    return end + 1;
  }

  // Applies one SGR parameter: 0 resets both colours to the terminal's default (-1), 30-37 and
  // 40-47 set normal colours, and 90-97 and 100-107 set bright ones, which add 8. Example: 93 is
  // ANSI colour 3, console colour 6, plus 8 gives 14. Any other value, such as bold, is a fault.
  void sgr(int value) {
    // ANSI colour numbers (red 1, green 2, blue 4) → console colours (blue 1, green 2, red 4).
    static constexpr int console_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (value == 0) foreground_ = background_ = -1;
    else if (value >= 30 && value <= 37) foreground_ = console_colour[value - 30];
    else if (value >= 90 && value <= 97) foreground_ = console_colour[value - 90] + 8;
    else if (value >= 40 && value <= 47) background_ = console_colour[value - 40];
    else if (value >= 100 && value <= 107) background_ = console_colour[value - 100] + 8;
    else fault("SGR " + std::to_string(value));
  }

  // Writing the last column sets a pending wrap instead of advancing, as VT terminals do, so the
  // bottom-right cell can be filled without scrolling. Only the next glyph wraps to the following
  // row, and a wrap past the bottom row is counted as a scroll. CR, LF and cursor moves cancel the
  // pending wrap.
  void put(char32_t glyph) {
    if (pending_wrap_) {
      pending_wrap_ = false;
      cursor_x = 0;
      if (++cursor_y == rows_) {
        ++scrolls;
        cursor_y = rows_ - 1;
      }
    }
    cells_[static_cast<std::size_t>(cursor_y * columns_ + cursor_x)] = {glyph, foreground_, background_};
    if (cursor_x == columns_ - 1) pending_wrap_ = true;
    else ++cursor_x;
  }

  // Blanks the flat range [first, end). On a terminal marked as erasing in default colours the
  // blanks get -1 colours, which never equal a model background of 0-15, so cells there must be
  // drawn rather than erased.
  void erase(int first, int end) {
    const Cell blank = erases_in_default_colours ? Cell{' ', -1, -1} : Cell{' ', foreground_, background_};
    for (int i = first; i < end; ++i) cells_[static_cast<std::size_t>(i)] = blank;
  }

  void fault(const std::string& what) {
    ++faults;
    ADD_FAILURE() << what;
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  // Colours in force from the last SGR, or -1 after a reset and at the start.
  int foreground_ = -1;
  int background_ = -1;
  bool pending_wrap_ = false;
};

// Writes the text one byte per cell, each byte a code page 850 character, all in one attribute:
// the low nibble is the foreground and the high nibble the background.
void write_text(MemoryConsole& model, int x, int y, std::string_view text, std::uint8_t attribute) {
  std::vector<Cell> cells;
  for (const char byte : text) cells.push_back({static_cast<std::uint8_t>(byte), attribute});
  model.write_row({x, y}, cells.data(), static_cast<int>(cells.size()));
}

// Every cell of the model's window shows its glyph in its colours, the cursor stands where the
// model's does, and the terminal never saw a fault.
void expect_shows(const AnsiTerminal& terminal, MemoryConsole& model, Coord origin, int columns, int rows) {
  // A frame can produce the right picture and still be wrong, by scrolling or by sending something
  // the terminal would misread, so faults and scrolls are checked first.
  EXPECT_EQ(terminal.faults, 0);
  EXPECT_EQ(terminal.scrolls, 0);
  int wrong = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const Cell& want = model.cell(origin.x + x, origin.y + y);
      const AnsiTerminal::Cell& got = terminal.cell(x, y);
      // A blank shows its background only.
      const bool same = got.glyph == cp850_glyph(want.character) &&
                        (want.character == ' ' || got.foreground == (want.attribute & 15)) &&
                        got.background == (want.attribute >> 4);
      // Only the first five mismatches are reported, so one bad frame cannot bury the output under
      // up to 2000 messages.
      if (!same && ++wrong <= 5) {
        ADD_FAILURE() << "cell (" << x << "," << y << "): want byte " << int(want.character) << " attribute "
                      << int(want.attribute) << ", got U+" << std::hex << unsigned(got.glyph) << std::dec << " colours "
                      << got.foreground << " on " << got.background;
      }
    }
  }
  // The cursor is compared relative to origin, since a small terminal shows only part of the
  // model. When the model hides its cursor, only the visibility is checked.
  const Coord cursor = model.cursor();
  if (model.shape().visible) {
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_EQ(terminal.cursor_x, cursor.x - origin.x);
    EXPECT_EQ(terminal.cursor_y, cursor.y - origin.y);
  } else {
    EXPECT_FALSE(terminal.cursor_visible);
  }
}

TEST(TerminalScreen, FirstFrameClearsTheTerminalAndDrawsEveryCell) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 0, "Scomposizione del trinomio ax\xFD+bx+c", 7);
  write_text(model, 0, 9, "(x\xFD-5x+6) = ", 15);
  write_text(model, 13, 9, "(x-3)(x-2)", 11);
  write_text(model, 0, 10, "Non trovo la soluzione", 14);
  model.set_cursor_position({15, 3});
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  EXPECT_EQ(terminal.clears, 1);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // Byte 0xFD is the code page 850 superscript two, so the terminal receives C2 B2 in its place,
  // and the 35 model bytes become 36.
  EXPECT_EQ(terminal.row_text(0).substr(0, 36), "Scomposizione del trinomio ax\xC2\xB2+bx+c");
  // Column 14 lies in "(x-3)(x-2)", written from column 13 in attribute 11, while column 0 of the
  // same row keeps attribute 15.
  EXPECT_EQ(terminal.cell(14, 9).foreground, 11);
  EXPECT_EQ(terminal.cell(0, 9).foreground, 15);
  EXPECT_EQ(screen.drawn_rows(), 25);
}

TEST(TerminalScreen, FirstFrameClearsInTheCommonColoursAndSendsNoBlank) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 0, "Scomposizione", 7);
  write_text(model, 0, 3, "parametro", 7);
  model.set_cursor_position({10, 3});
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  const std::string frame = screen.frame(model);
  terminal.feed(frame);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  EXPECT_EQ(frame.find(' '), std::string::npos) << "blank cells come from the clear";
  // The frame must open with a reset, console 7 on 0 (SGR 37;40), home and clear, so the cleared
  // blanks already carry attribute 7. rfind at position 0 checks only for that prefix.
  EXPECT_EQ(frame.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u) << "the clear goes first, in the screen's colours";
  // The 70-byte cap leaves room for the 17-byte prefix, the 22 text bytes and a few cursor moves,
  // and for nothing else.
  EXPECT_LT(frame.size(), 70u);
}

TEST(TerminalScreen, ClearInANewColourSendsOnlyWhatLooksDifferent) {
  // The end of a pass, then the start of the next: a clear in colour 15 and the same title.
  MemoryConsole model(80, 25);
  auto title = [&] {
    write_text(model, 0, 0, "Scomposizione del trinomio", 15);
    write_text(model, 0, 3, "parametro a: ", 15);
  };
  title();
  write_text(model, 13, 3, "1", 15);
  for (int row = 4; row < 11; ++row) write_text(model, 0, row, "(x-3)(x-2) ----------", 11);
  model.set_cursor_position({0, 11});
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));

  // All 2000 cells become blanks in attribute 15 and the same title is rewritten, so only the "1"
  // after the prompt and rows 4-10 differ from what the terminal shows.
  model.fill_characters(' ', 80 * 25, {0, 0});
  model.fill_attributes(15, 80 * 25, {0, 0});
  title();
  model.set_cursor_position({13, 3});
  const std::string frame = screen.frame(model);
  terminal.feed(frame);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  EXPECT_EQ(frame.find("parametro"), std::string::npos) << "unchanged text is not sent again";
  // Blanks show only their background, and every attribute used so far has background 0. So one ED
  // from cell (13,3), sent as row 4 column 14, wipes the "1" and rows 4-10 with no colour change.
  EXPECT_EQ(frame, "\x1b[4;14H\x1b[J") << "everything from the cursor on is erased in one go";
}

TEST(TerminalScreen, RowEndsAreErasedWhereThatIsShorter) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 2, "abcdefghij", 7);
  write_text(model, 0, 20, "bottom", 7);
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  // Eight blanks from column 2 wipe "cdefghij" and leave the rest of row 2 blank, which lets the
  // frame end the row with EL.
  model.fill_characters(' ', 8, {2, 2});
  const std::string erased = screen.frame(model);
  terminal.feed(erased);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  EXPECT_NE(erased.find("\x1b[K"), std::string::npos);
  model.fill_characters(' ', 1, {1, 2});
  const std::string one = screen.frame(model);
  terminal.feed(one);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // Blanking "b" changes one cell, and one space byte costs less than the three bytes of "\x1b[K".
  EXPECT_EQ(one.find("\x1b[K"), std::string::npos) << "one blank is cheaper sent than erased";
}

TEST(TerminalScreen, HandOverStartsWhereTheCursorStandsOrOnTheRowBelow) {
  const struct {
    const char* name;
    Coord cursor;
    const char* bytes;
  } cases[] = {
      {"at the start of a row", {0, 11}, "\x1b[12H"},
      {"inside a row", {15, 3}, "\x1b[5H"},
      {"inside the bottom row", {5, 24}, "\x1b[25H\r\n"},
      {"at the start of the bottom row", {0, 24}, "\x1b[25H"},
  };
  // Each case uses a fresh model and screen. The expected bytes leave the terminal's cursor at the
  // start of a row: the cursor's own row when it stands in column 0, otherwise the next row, so
  // (15,3) gives row 5. The bottom row has no row below, so a CR LF after the move makes one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole model(80, 25);
    TerminalScreen screen({80, 25});
    EXPECT_EQ(screen.hand_over(), "") << "nothing drawn yet";
    model.set_cursor_position(c.cursor);
    screen.frame(model);
    EXPECT_EQ(screen.hand_over(), c.bytes);
  }
}

TEST(TerminalScreen, EveryColourPairIsExplicitAndConsoleNumbered) {
  MemoryConsole model(80, 25);
  for (int attribute = 0; attribute < 256; ++attribute) {
    const Cell cell{'#', static_cast<std::uint8_t>(attribute)};
    // The 256 attributes fill rows 0-3, 64 per row, each on a '#', so every foreground and
    // background pair passes through the emulator's sgr.
    model.write_row({attribute % 64, attribute / 64}, &cell, 1);
  }
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // Console colour 1 is blue and 4 red: the reverse of the ANSI numbers.
  EXPECT_EQ(sgr_foreground(1), 34);
  EXPECT_EQ(sgr_foreground(4), 31);
  // Bright colours add 8 on the console side and 60 on the ANSI side: console 14 is 6 + 8 and
  // gives 33 + 60 = 93, and background 9 is blue 1 + 8 and gives 44 + 60 = 104.
  EXPECT_EQ(sgr_foreground(14), 93);
  EXPECT_EQ(sgr_background(0), 40);
  EXPECT_EQ(sgr_background(9), 104);
}

TEST(TerminalScreen, EveryByteShowsAsOneGlyphAndNoneActsAsAControl) {
  MemoryConsole model(80, 25);
  for (int byte = 0; byte < 256; ++byte) {
    const Cell cell{static_cast<std::uint8_t>(byte), 7};
    // Bytes 0-255 fill rows 0-3, 80 per row, so every control byte must arrive as a printable
    // glyph; one that acted as a control would be counted as a fault.
    model.write_row({byte % 80, byte / 80}, &cell, 1);
  }
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // Byte 13 sits at (13,0) and must show as a glyph rather than act as a carriage return.
  EXPECT_EQ(terminal.cell(13, 0).glyph, U'♪');
  EXPECT_EQ(terminal.cell(253 % 80, 253 / 80).glyph, U'²');
}

TEST(TerminalScreen, LaterFramesSendOnlyWhatChanged) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 0, "parametro a: ", 7);
  model.set_cursor_position({13, 0});
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  // A second frame of an unchanged model is empty.
  EXPECT_EQ(screen.frame(model), "") << "nothing changed, nothing sent";

  write_text(model, 13, 0, "7", 7);
  model.set_cursor_position({14, 0});
  const std::string echo = screen.frame(model);
  terminal.feed(echo);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  EXPECT_EQ(terminal.clears, 1);
  // After the first frame the cursor already stands at (13,0) with attribute 7 in force, so the
  // glyph alone draws the cell and leaves the cursor at (14,0), where the model's cursor is.
  EXPECT_EQ(echo, "7") << "a typed character is its glyph alone: the cursor stands there, in its colours";

  model.set_cursor_position({0, 5});
  const std::string move = screen.frame(model);
  terminal.feed(move);
  // Row 5 counted from 0 is row 6 in 1-based CUP, and the column defaults to 1.
  EXPECT_EQ(move, "\x1b[6H") << "a cursor move alone is one move";
  expect_shows(terminal, model, {0, 0}, 80, 25);
}

// Both kinds of terminal: one that erases in the colours in force, and one that erases in its own
// default colours (GNU screen), where a frame that erased would leave cells in the wrong background.
TEST(TerminalScreen, StaysInStepWithRandomEdits) {
  for (const Erasing erasing : {Erasing::in_current_colours, Erasing::in_default_colours}) {
    SCOPED_TRACE(erasing == Erasing::in_current_colours ? "erasing in the current colours"
                                                        : "erasing in default colours");
    // A fixed seed makes the 300 steps the same on every run, so a failing step can be replayed.
    std::mt19937 random(20240601);
    MemoryConsole model(80, 25);
    TerminalScreen screen({80, 25}, erasing);
    AnsiTerminal terminal(80, 25);
    // The emulator has to erase the way the screen was told the terminal does.
    terminal.erases_in_default_colours = erasing == Erasing::in_default_colours;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      // Each step makes up to three row writes of up to 89 random cells at random positions. Some
      // steps also get a blank fill, a scroll, a colour change over all 2000 cells or a cursor
      // shape change, and every step ends with a new cursor position and one frame.
      const int edits = static_cast<int>(random() % 4);
      for (int i = 0; i < edits; ++i) {
        std::vector<Cell> cells(random() % 90);
        for (Cell& cell : cells) cell = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        model.write_row({static_cast<int>(random() % 80), static_cast<int>(random() % 25)}, cells.data(),
                        static_cast<int>(cells.size()));
      }
      if (random() % 4 == 0) {
        model.fill_characters(' ', static_cast<int>(random() % 300),
                              {static_cast<int>(random() % 80), static_cast<int>(random() % 25)});
      }
      if (random() % 10 == 0) model.scroll_up({' ', 15});
      if (random() % 10 == 0) model.fill_attributes(static_cast<std::uint8_t>(random()), 2000, {0, 0});
      if (random() % 7 == 0) model.set_cursor_shape({10, random() % 2 == 0});
      model.set_cursor_position({static_cast<int>(random() % 80), static_cast<int>(random() % 25)});
      terminal.feed(screen.frame(model));
      expect_shows(terminal, model, {0, 0}, 80, 25);
      // Stops at the first failing step, because every later step would build on a terminal that
      // is already out of step.
      if (testing::Test::HasFailure()) return;
    }
    // Of the 300 frames, only the first may clear the screen; every later frame must patch it.
    EXPECT_EQ(terminal.clears, 1);
  }
}

// The first screen of a pass on a terminal that erases in its own colours: the blank after a
// prompt, the rest of each row and the rows below all come out in the program's background.
TEST(TerminalScreen, TerminalErasingInItsDefaultColoursGetsEveryCellDrawn) {
  MemoryConsole model(80, 25);
  // Every cell has attribute 15. On this terminal the initial clear leaves default (-1)
  // backgrounds, so blanks after the prompt and row ends have to be drawn as well.
  model.fill_attributes(15, 80 * 25, {0, 0});
  write_text(model, 0, 0, "Scomposizione del trinomio", 15);
  write_text(model, 0, 3, "parametro a: 1", 15);
  model.set_cursor_position({14, 3});
  TerminalScreen screen({80, 25}, Erasing::in_default_colours);
  AnsiTerminal terminal(80, 25);
  terminal.erases_in_default_colours = true;
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // A new pass: the screen cleared in the program's colours, the prompt again.
  model.fill_characters(' ', 80 * 25, {0, 0});
  // The new pass uses attribute 0x1F (background 1) everywhere.
  model.fill_attributes(0x1F, 80 * 25, {0, 0});
  write_text(model, 0, 3, "parametro a: ", 0x1F);
  model.set_cursor_position({13, 3});
  const std::string frame = screen.frame(model);
  terminal.feed(frame);
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // An erase here would give blanks the terminal's own background (-1) instead of 1, so the frame
  // must send the changed cells instead of using EL or ED.
  EXPECT_EQ(frame.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[J"), std::string::npos);
}

// GNU screen at a size other than the window's: its cells outside the program's 80 x 25 get the
// program's background too, at the start, after a resize and after a stop (a terminal whose
// content is unknown). Each frame is fed to a terminal showing only its own default colours.
TEST(TerminalScreen, TerminalErasingInItsDefaultColoursGetsItsWholeWindowDrawn) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 0, "Scomposizione del trinomio", 15);
  write_text(model, 0, 24, std::string(80, '-'), 7);
  model.set_cursor_position({13, 3});
  // The terminal is 100 x 30 while the model's window is 80 x 25.
  TerminalScreen screen({100, 30}, Erasing::in_default_colours);
  // Each call feeds one frame to a new emulator whose cells all start as 'X', so that frame alone
  // must cover the whole terminal. Every cell outside 80 x 25 must end as a blank with background
  // 0.
  const auto expect_whole_window = [&](TerminalSize size, const char* when) {
    SCOPED_TRACE(when);
    AnsiTerminal terminal(size.columns, size.rows);
    terminal.erases_in_default_colours = true;
    terminal.feed(screen.frame(model));
    expect_shows(terminal, model, {0, 0}, 80, 25);
    int default_cells = 0;
    for (int y = 0; y < size.rows; ++y) {
      for (int x = 0; x < size.columns; ++x) {
        if (x < 80 && y < 25) continue;
        const AnsiTerminal::Cell& cell = terminal.cell(x, y);
        if (cell.glyph != U' ' || cell.background != 0) ++default_cells;
      }
    }
    EXPECT_EQ(default_cells, 0) << "cells outside the window left in the terminal's own colours";
  };
  expect_whole_window({100, 30}, "at the start");
  screen.resize({132, 43});
  expect_whole_window({132, 43}, "after a resize");
  // invalidate stands for a terminal whose contents are unknown, so the next frame draws
  // everything again at the same size.
  screen.invalidate();
  expect_whole_window({132, 43}, "after a stop");
  screen.resize({80, 30});
  expect_whole_window({80, 30}, "only rows below");
  screen.resize({81, 25});
  expect_whole_window({81, 25}, "only a column beside");
}

TEST(TerminalScreen, CursorVisibilityFollowsTheModel) {
  MemoryConsole model(80, 25);
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  model.set_cursor_shape({10, false});
  terminal.feed(screen.frame(model));
  EXPECT_FALSE(terminal.cursor_visible);
  model.set_cursor_shape({10, true});
  // (79,24) is the bottom-right cell, where drawing the last cell leaves a pending wrap instead of
  // a scroll.
  model.set_cursor_position({79, 24});
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
}

TEST(TerminalScreen, TitleIsSentOnceAndCarriesNoControlBytes) {
  MemoryConsole model(80, 25);
  // The explicit length keeps all 19 bytes. BEL and ESC could end or restart an OSC on a real
  // terminal, so each byte must be sent as its code page 850 glyph, as the expected UTF-8 shows.
  model.set_title(std::string("Quintoravela\x07\x1b]0;x\x9C", 19));
  TerminalScreen screen({80, 25});
  AnsiTerminal terminal(80, 25);
  terminal.feed(screen.frame(model));
  EXPECT_EQ(terminal.faults, 0);
  EXPECT_EQ(terminal.title, "Quintoravela\xE2\x80\xA2\xE2\x86\x90]0;x\xC2\xA3");  // • ← ]0;x £
  model.set_title("Quintoravela");
  terminal.feed(screen.frame(model));
  EXPECT_EQ(terminal.title, "Quintoravela");
  // The title is sent only when it changes, so this frame is empty.
  EXPECT_EQ(screen.frame(model), "");
}

TEST(TerminalScreen, SmallTerminalShowsThePartAroundTheCursor) {
  MemoryConsole model(80, 25);
  for (int y = 0; y < 25; ++y) write_text(model, 0, y, std::string(80, static_cast<char>('A' + y)), 7);
  write_text(model, 70, 20, "*", 12);
  model.set_cursor_position({70, 20});
  TerminalScreen screen({40, 10});
  AnsiTerminal terminal(40, 10);
  terminal.feed(screen.frame(model));
  // The cursor's column 70 is the last of 31-70, its row 20 the last of 11-20.
  expect_shows(terminal, model, {31, 11}, 40, 10);
  // drawn_rows is bounded by the terminal's 10 rows, not the model's 25.
  EXPECT_EQ(screen.drawn_rows(), 10);

  // Back at the top-left: the view follows.
  model.set_cursor_position({0, 0});
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 40, 10);
}

TEST(TerminalScreen, LargerTerminalShowsTheWindowAtItsTopLeft) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 24, std::string(80, '='), 11);
  TerminalScreen screen({120, 40});
  AnsiTerminal terminal(120, 40);
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
  // Cells beyond the window come only from the clear: column 80 of row 0 and row 25.
  EXPECT_EQ(terminal.cell(80, 0).glyph, U' ') << "the rest of the terminal is cleared";
  EXPECT_EQ(terminal.cell(0, 25).glyph, U' ');
  EXPECT_EQ(screen.drawn_rows(), 25);
}

TEST(TerminalScreen, SmallerWindowLeavesNoOldCellsBehind) {
  MemoryConsole model(100, 30);
  write_text(model, 0, 29, std::string(100, '#'), 7);
  TerminalScreen screen({100, 30});
  AnsiTerminal terminal(100, 30);
  terminal.feed(screen.frame(model));
  // The window shrinks to 80 x 25 while the terminal stays 100 x 30. The frame must blank row 29
  // and columns 80-99, which still hold old cells.
  ASSERT_TRUE(model.set_window({0, 0, 79, 24}));
  ASSERT_TRUE(model.set_buffer_size(80, 25));
  terminal.feed(screen.frame(model));
  expect_shows(terminal, model, {0, 0}, 80, 25);
  EXPECT_EQ(terminal.row_text(29).find('#'), std::string::npos) << "row 30 of the old window is cleared";
  EXPECT_EQ(terminal.cell(90, 0).glyph, U' ');
  EXPECT_EQ(screen.drawn_rows(), 25);
}

TEST(TerminalScreen, NewSizeAndInvalidateRedrawEverythingTheSameSizeNothing) {
  MemoryConsole model(80, 25);
  write_text(model, 0, 0, "abc", 7);
  TerminalScreen screen({80, 25});
  AnsiTerminal first(80, 25);
  first.feed(screen.frame(model));
  // A resize to the current size keeps the screen's record of what was sent, so the next frame is
  // empty.
  screen.resize({80, 25});
  EXPECT_EQ(screen.frame(model), "") << "the same size again changes nothing";

  screen.resize({100, 30});
  // After a real resize the screen draws from scratch, so a fresh 100 x 30 emulator gets one clear
  // and every cell.
  AnsiTerminal resized(100, 30);
  resized.feed(screen.frame(model));
  EXPECT_EQ(resized.clears, 1);
  expect_shows(resized, model, {0, 0}, 80, 25);

  screen.invalidate();
  AnsiTerminal after_stop(100, 30);
  after_stop.feed(screen.frame(model));
  expect_shows(after_stop, model, {0, 0}, 80, 25);
}

}  // namespace
}  // namespace qv
