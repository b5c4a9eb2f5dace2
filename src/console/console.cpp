/*
 * Writes bytes into the console's cells at the cursor and keeps the cursor, line wrapping and the
 * deferred scroll in step. write_chars splits output into runs that stop at a row end. At the
 * bottom-right cell it sets pending_scroll instead of scrolling, so the screen scrolls only when
 * more output arrives. set_cursor clears that flag, so callers that move the cursor after writing
 * save it and put it back. Positions given to callers count from 1; the device's count from 0.
 */
#include "console/console.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

// A run never crosses a row end and holds at most this many cells.
constexpr std::size_t longest_run = 255;

// When the device cannot report, a default-constructed BufferInfo is returned, and write_chars
// then writes nothing.
BufferInfo read_buffer_info(Console& console) {
  BufferInfo info;
  if (!console.device.buffer_info(info)) info = BufferInfo{};
  return info;
}

// The unsigned cast turns negatives into huge values, so only 0..15 pass; -1, the default
// background, leaves the colour unchanged.
bool is_colour_number(std::int32_t value) { return static_cast<std::uint32_t>(value) < 16; }

void apply_cursor_shape(Console& console) { console.device.set_cursor_shape(console.cursor_shape); }

}  // namespace

void write_chars(Console& console, const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t attribute = console.attribute();
  const BufferInfo info = read_buffer_info(console);
  // A device that cannot tell its size has no cells to write into.
  if (info.columns <= 0 || info.rows <= 0) return;
  int x = std::clamp(info.cursor.x, 0, info.columns - 1);
  int y = std::clamp(info.cursor.y, 0, info.rows - 1);
  // Each run holds at most longest_run cells, so this array always has room.
  std::array<Cell, longest_run + 1> run_cells;
  std::size_t written = 0;
  while (written < count) {
    if (console.pending_scroll) {
      console.pending_scroll = false;
      scroll_screen_up(console);
    }
    // Example: 80 columns, x = 75 and 10 bytes left gives a run of 5; x then reaches 80 and wraps
    // to 0.
    const std::size_t room = static_cast<std::size_t>(info.columns - x);
    const std::size_t run = std::min({room, count - written, longest_run});
    for (std::size_t i = 0; i < run; ++i) run_cells[i] = Cell{bytes[written + i], attribute};
    console.device.write_row(Coord{x, y}, run_cells.data(), static_cast<int>(run));
    written += run;
    x += static_cast<int>(run);
    if (x == info.columns) {
      x = 0;
      if (y + 1 == info.rows) {
        console.pending_scroll = true;  // the bottom row stays until more output needs room
      } else {
        ++y;
      }
    }
  }
  // set_cursor clears pending_scroll; without saving it, the next write would overwrite the bottom
  // row without scrolling.
  const bool scroll_owed = console.pending_scroll;
  // x and y count from 0 and set_cursor counts from 1, hence the +1.
  set_cursor(console, x + 1, y + 1);
  console.pending_scroll = scroll_owed;
}

void print_text(Console& console, const Text& text) {
  if (text.empty()) return;
  write_chars(console, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void print_line_end(Console& console) {
  const BufferInfo info = read_buffer_info(console);
  // Counted from 1; on any row but the bottom one, the line end only moves down a row.
  const int row = info.cursor.y + 1;
  if (row != info.rows) {
    set_cursor(console, 1, row + 1);
    return;
  }
  const bool scroll_owed = console.pending_scroll;
  console.pending_scroll = false;
  // A full bottom row owes one scroll of its own before the line end's scroll.
  if (scroll_owed) scroll_screen_up(console);
  scroll_screen_up(console);
  set_cursor(console, 1, info.rows);
}

void set_colour(Console& console, std::int32_t foreground, std::int32_t background, std::int32_t count) {
  if (is_colour_number(foreground)) console.foreground = foreground;
  if (is_colour_number(background)) console.background = background;
  console.device.set_text_attribute(console.attribute());
  const ScreenSize window = window_size(console);
  const std::int64_t window_cells = static_cast<std::int64_t>(window.columns) * window.rows;
  // A count of 0 (the default) or more cells than the window holds fills nothing; only later
  // output takes the new colours.
  if (count >= 1 && count <= window_cells) {
    console.device.fill_attributes(console.attribute(), count, read_buffer_info(console).cursor);
  }
}

void clear_screen(Console& console) {
  // Hidden while the cells change, so the cursor does not flicker across the screen.
  if (console.cursor_shape.visible) {
    console.device.set_cursor_shape(CursorShape{console.cursor_shape.size, false});
    console.cursor_restore_mark = true;
  }
  const ScreenSize size = screen_size(console);
  const std::int64_t cells = static_cast<std::int64_t>(size.columns) * size.rows;
  // The device takes an int count, so a huge buffer is capped rather than overflowing.
  const int count = static_cast<int>(std::clamp<std::int64_t>(cells, 0, INT32_MAX));
  console.device.fill_characters(' ', count, Coord{0, 0});
  console.device.fill_attributes(console.attribute(), count, Coord{0, 0});
  set_cursor(console, 1, 1);
  if (console.cursor_restore_mark) {
    apply_cursor_shape(console);
    console.cursor_restore_mark = false;
  }
}

ScreenPosition get_cursor(Console& console) {
  const BufferInfo info = read_buffer_info(console);
  return ScreenPosition{info.cursor.x + 1, info.cursor.y + 1};
}

void set_cursor(Console& console, int column, int row) {
  const BufferInfo info = read_buffer_info(console);
  Coord place = info.cursor;
  // A column or row out of range keeps the cursor's current one; step_back relies on this for row
  // 0.
  if (column >= 1 && column <= info.columns) place.x = column - 1;
  if (row >= 1 && row <= info.rows) place.y = row - 1;
  console.device.set_cursor_position(place);
  console.pending_scroll = false;
}

ScreenSize screen_size(Console& console) {
  const BufferInfo info = read_buffer_info(console);
  return ScreenSize{info.columns, info.rows};
}

ScreenSize window_size(Console& console) {
  const Rect window = read_buffer_info(console).window;
  // The window rectangle is inclusive at both ends, hence the +1.
  return ScreenSize{window.right - window.left + 1, window.bottom - window.top + 1};
}

void scroll_screen_up(Console& console) { console.device.scroll_up(Cell{' ', console.attribute()}); }

void read_cursor_shape(Console& console) {
  CursorShape shape;
  // A reported size of 0 counts as unreadable, the same as a failed read.
  if (console.device.cursor_shape(shape) && shape.size != 0) {
    console.cursor_shape = shape;
    return;
  }
  console.cursor_shape = CursorShape{10, true};
  apply_cursor_shape(console);
}

}  // namespace qv
