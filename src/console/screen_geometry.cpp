// The console title and the size of the screen buffer and its window.
#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "text/run_time_error.h"

namespace qv {

namespace {

// Sizes are unsigned 16-bit quantities to the console; a negative size is a huge one here.
using Side = std::uint64_t;
constexpr Side largest_side = 65535;
// A console may refuse a window change for a moment after its buffer changed.
constexpr int window_attempts = 10;

Side side(std::int64_t value) { return static_cast<Side>(value); }

bool within_limits(Side columns, Side rows) { return columns <= largest_side && rows <= largest_side; }

// Gives the buffer its new size and clears it, with the desktop window held in place.
bool resize_screen_buffer(Console& console, Side columns, Side rows) {
  if (!within_limits(columns, rows)) return false;
  ConsoleWindowFrame& frame = console.window_frame;
  if (!frame.hold_place()) return false;
  frame.freeze_painting();
  const bool resized = console.device.set_buffer_size(static_cast<int>(columns), static_cast<int>(rows));
  frame.pause();
  clear_screen(console);
  frame.pause();
  console.pending_scroll = false;
  frame.restore_place();
  return resized;
}

// Shows columns 0..columns-1 and rows 0..rows-1 of the buffer.
bool set_window_size(Console& console, Side columns, Side rows) {
  if (!within_limits(columns, rows)) return false;
  ConsoleWindowFrame& frame = console.window_frame;
  frame.pause();
  const int right = static_cast<int>(columns) - 1;
  const int bottom = static_cast<int>(rows) - 1;
  console.device.set_window(Rect{0, 0, right, bottom});
  if (frame.window_change_is_reliable()) return true;
  frame.pause();
  console.device.set_cursor_position(Coord{0, 0});
  frame.pause();
  const ScreenSize shown = window_size(console);
  return side(shown.columns) == columns && side(shown.rows) == rows;
}

bool show_window(Console& console, Side columns, Side rows) {
  for (int attempt = 0; attempt < window_attempts; ++attempt) {
    if (set_window_size(console, columns, rows)) return true;
  }
  return false;
}

}  // namespace

void set_console_title(Console& console, const Text& title) {
  console.device.set_title(title.substr(0, title.find('\0')));
}

void set_screen_size(Console& console, std::int64_t columns, std::int64_t rows) {
  const ScreenSize before = screen_size(console);
  const Side old_columns = side(before.columns);
  const Side old_rows = side(before.rows);
  const Side new_columns = side(columns);
  const Side new_rows = side(rows);
  // The buffer first grows to hold the new window, then shrinks to it.
  if (resize_screen_buffer(console, std::max(new_columns, old_columns), std::max(new_rows, old_rows)) &&
      show_window(console, new_columns, new_rows)) {
    resize_screen_buffer(console, new_columns, new_rows);
    return;
  }
  resize_screen_buffer(console, old_columns, old_rows);
  record_run_time_error(run_time_error_out_of_range);
}

}  // namespace qv
