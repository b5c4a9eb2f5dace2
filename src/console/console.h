#pragma once
// Screen output over a console device: cells written at the cursor, wrapping, scrolling, colours,
// clearing, and the console state shared with the line editor. Screen coordinates here count
// from 1 (column 1, row 1 is the top-left cell).
#include <cstddef>
#include <cstdint>

#include "platform/console_device.h"
#include "text/text.h"

namespace qv {

// The console state that lives for the whole process; start-up fills it.
struct Console {
  Console(ConsoleDevice& device, ConsoleWindowFrame& window_frame) : device(device), window_frame(window_frame) {}

  ConsoleDevice& device;
  ConsoleWindowFrame& window_frame;
  int foreground = 7;
  int background = 0;
  // Set when a write filled the bottom-right cell: the buffer scrolls before the next output.
  bool pending_scroll = false;
  CursorShape cursor_shape;
  // Set while an operation has changed the cursor's visibility for its own duration.
  bool cursor_restore_mark = false;

  std::uint8_t attribute() const { return static_cast<std::uint8_t>(background * 16 + foreground); }
};

struct ScreenPosition {
  int column = 1;
  int row = 1;
};

struct ScreenSize {
  int columns = 0;
  int rows = 0;
};

void print_text(Console& console, const Text& text);
void print_line_end(Console& console);
void set_colour(Console& console, std::int32_t foreground, std::int32_t background = -1, std::int32_t count = 0);
void clear_screen(Console& console);

void write_chars(Console& console, const std::uint8_t* bytes, std::size_t count);
ScreenPosition get_cursor(Console& console);
void set_cursor(Console& console, int column, int row);
ScreenSize screen_size(Console& console);
ScreenSize window_size(Console& console);
void scroll_screen_up(Console& console);

// Reads the cursor shape at start-up: from the device, or size 10 and visible (applied) when it
// cannot be read or reports size 0.
void read_cursor_shape(Console& console);

void set_console_title(Console& console, const Text& title);
// Makes buffer and window columns x rows and clears the screen; on failure puts the earlier
// buffer size back and records run-time error 5.
void set_screen_size(Console& console, std::int64_t columns, std::int64_t rows);

}  // namespace qv
