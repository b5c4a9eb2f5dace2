#pragma once
// The one interface between the program's console and keyboard logic and a real console:
// a grid of character cells (byte + colour attribute) with a cursor, a title and a queue of
// input records, with the semantics of a Windows console screen buffer. Devices: in-memory
// (tests, and the model a terminal draws), POSIX terminal, Windows console.
#include <cstdint>

#include "text/text.h"

namespace qv {

// Console coordinates count from 0; the logic above converts to its own 1-based screen coordinates.
struct Coord {
  int x = 0;
  int y = 0;
  friend bool operator==(const Coord&, const Coord&) = default;
};

// Inclusive on all four sides.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;  // foreground in the low four bits, background in the high four
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct BufferInfo {
  int columns = 0;
  int rows = 0;
  Coord cursor;
  Rect window;  // the visible part of the buffer
};

struct CursorShape {
  int size = 10;  // percent of the cell height, 1-100
  bool visible = true;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// Modifier flags of a key event: the Windows console's own values (windows_console.cpp checks them).
enum : std::uint32_t {
  modifier_right_alt = 0x01,
  modifier_left_alt = 0x02,
  modifier_right_ctrl = 0x04,
  modifier_left_ctrl = 0x08,
  modifier_shift = 0x10,
  modifier_num_lock = 0x20,
  modifier_scroll_lock = 0x40,
  modifier_caps_lock = 0x80,
  modifier_enhanced_key = 0x100,
};

// Kinds of input record: the Windows console's own values, like the modifier flags.
enum : std::uint16_t {
  input_event_key = 1,
  input_event_mouse = 2,
  input_event_window_size = 4,
  input_event_menu = 8,
  input_event_focus = 16,
};

struct KeyEventRecord {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;   // PC set-1 scan code in the low 8 bits
  std::uint8_t character = 0;    // in the console's code page; 0 when the key gives none
  std::uint32_t modifiers = 0;
  friend bool operator==(const KeyEventRecord&, const KeyEventRecord&) = default;
};

struct InputRecord {
  std::uint16_t kind = input_event_key;
  KeyEventRecord key;  // meaningful when kind is input_event_key
  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Buffer size, cursor and window rectangle; false when the device cannot tell.
  virtual bool buffer_info(BufferInfo& info) = 0;
  // Writes count cells at `at`, all on that row; cells past the row's end are dropped.
  virtual void write_row(Coord at, const Cell* cells, int count) = 0;
  // Moves every row of the buffer up one; the bottom row becomes `fill`. The cursor stays.
  virtual void scroll_up(Cell fill) = 0;
  // Sets the character (or the attribute) of count cells from `from`, row after row,
  // stopping at the buffer's end.
  virtual void fill_characters(std::uint8_t character, int count, Coord from) = 0;
  virtual void fill_attributes(std::uint8_t attribute, int count, Coord from) = 0;
  // Refused (false, nothing moves) outside the buffer.
  virtual bool set_cursor_position(Coord position) = 0;
  // The console's own current attribute, for output that does not go through the cells.
  virtual void set_text_attribute(std::uint8_t attribute) = 0;
  virtual bool cursor_shape(CursorShape& shape) = 0;
  virtual void set_cursor_shape(CursorShape shape) = 0;
  virtual Text title() = 0;
  virtual void set_title(const Text& title) = 0;
  // Refused when smaller than the window or larger than the device allows.
  virtual bool set_buffer_size(int columns, int rows) = 0;
  // Refused when the rectangle does not lie inside the buffer or exceeds the largest window.
  virtual bool set_window(Rect window) = 0;

  // Looks at the oldest input record without removing it; false when the queue is empty.
  virtual bool peek_input(InputRecord& record) = 0;
  // Removes the oldest input record; false when there was none.
  virtual bool remove_input() = 0;
  // Blocks until an input record is queued (true at once when one already is). False when no
  // input can ever arrive again: the keyboard is gone.
  virtual bool wait_for_input() = 0;
};

// The desktop window that shows a console, where the platform has one: its place is held while
// the screen buffer is resized. Terminals and the in-memory console have none (NoConsoleWindow).
class ConsoleWindowFrame {
 public:
  virtual ~ConsoleWindowFrame() = default;
  // Finds the console's window and notes its outer rectangle; false when it cannot.
  virtual bool hold_place() = 0;
  // Freezes the window's painting while the buffer changes size.
  virtual void freeze_painting() = 0;
  // Puts the window back at the noted rectangle and lets it paint again.
  virtual void restore_place() = 0;
  // The pause that older consoles need between size changes; nothing on current ones.
  virtual void pause() = 0;
  // Current consoles apply a window change reliably, so its outcome is not checked back.
  virtual bool window_change_is_reliable() = 0;
};

class NoConsoleWindow final : public ConsoleWindowFrame {
 public:
  bool hold_place() override { return true; }
  void freeze_painting() override {}
  void restore_place() override {}
  void pause() override {}
  bool window_change_is_reliable() override { return false; }
};

}  // namespace qv
