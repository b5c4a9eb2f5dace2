#include "platform/terminal/terminal_screen.h"

#include <algorithm>

#include "platform/code_page_850.h"

namespace qv {

namespace {

// Unchanged cells between two changed ones are sent again when that is shorter than a move.
constexpr int longest_resent_gap = 4;
// Beyond this the terminal might not take the title in one piece.
constexpr std::size_t longest_title_bytes = 1024;

// Console colour bits (blue 1, green 2, red 4) → ANSI colour bits (red 1, green 2, blue 4).
int ansi_colour(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2); }

void append_number(std::string& out, int value) { out += std::to_string(value); }

// Glyphs outside the Latin and box ranges have an uncertain width on some terminals: after one,
// the next cell is reached by an explicit move rather than trusted to follow.
bool width_uncertain(std::uint8_t byte) {
  const char32_t glyph = cp850_glyph(byte);
  return glyph >= 0x2000 && !(glyph >= 0x2500 && glyph <= 0x25A0);
}

}  // namespace

int sgr_foreground(int colour) { return (colour & 8 ? 90 : 30) + ansi_colour(colour); }
int sgr_background(int colour) { return (colour & 8 ? 100 : 40) + ansi_colour(colour); }

void TerminalScreen::resize(TerminalSize size) {
  size_.columns = size.columns > 0 ? size.columns : 80;
  size_.rows = size.rows > 0 ? size.rows : 25;
  full_redraw_ = true;
}

std::string TerminalScreen::frame(MemoryConsole& model) {
  std::string out;
  // A window of another size leaves cells of the old one behind: those go with a full redraw.
  const Rect window = model.window();
  const int columns = std::min(size_.columns, window.right - window.left + 1);
  const int rows = std::min(size_.rows, window.bottom - window.top + 1);
  if (view_rows_ > 0 && (columns != view_columns_ || rows != view_rows_)) full_redraw_ = true;
  if (full_redraw_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attribute_ = -1;
    cursor_column_ = cursor_row_ = -1;
    cursor_visible_ = -1;
    view_columns_ = view_rows_ = 0;  // forces every cell to be drawn
    title_known_ = false;            // a stopped program's title may have been put back meanwhile
    full_redraw_ = false;
  }
  place_view(model);
  draw_cells(model, out);
  draw_title(model, out);
  draw_cursor(model, out);
  return out;
}

void TerminalScreen::place_view(const MemoryConsole& model) {
  const Rect window = model.window();
  const int columns = std::min(size_.columns, window.right - window.left + 1);
  const int rows = std::min(size_.rows, window.bottom - window.top + 1);
  Coord origin = origin_;
  if (columns != view_columns_ || rows != view_rows_) origin = {window.left, window.top};
  // A terminal smaller than the window shows the part around the cursor.
  const Coord cursor = model.cursor();
  if (cursor.x < origin.x) origin.x = cursor.x;
  if (cursor.x >= origin.x + columns) origin.x = cursor.x - columns + 1;
  if (cursor.y < origin.y) origin.y = cursor.y;
  if (cursor.y >= origin.y + rows) origin.y = cursor.y - rows + 1;
  origin.x = std::clamp(origin.x, window.left, window.right - columns + 1);
  origin.y = std::clamp(origin.y, window.top, window.bottom - rows + 1);
  if (origin == origin_ && columns == view_columns_ && rows == view_rows_) return;
  origin_ = origin;
  view_columns_ = columns;
  view_rows_ = rows;
  shown_.assign(static_cast<std::size_t>(columns * rows), Shown{});
}

void TerminalScreen::draw_cells(const MemoryConsole& model, std::string& out) {
  for (int row = 0; row < view_rows_; ++row) {
    int run_first = -1;
    int run_last = -1;
    for (int column = 0; column < view_columns_; ++column) {
      const Shown& shown = shown_[static_cast<std::size_t>(row * view_columns_ + column)];
      if (shown.known && shown.cell == model.cell(origin_.x + column, origin_.y + row)) continue;
      if (run_first >= 0 && column - run_last - 1 > longest_resent_gap) {
        draw_run(model, row, run_first, run_last, out);
        run_first = -1;
      }
      if (run_first < 0) run_first = column;
      run_last = column;
    }
    if (run_first >= 0) draw_run(model, row, run_first, run_last, out);
  }
}

void TerminalScreen::draw_run(const MemoryConsole& model, int row, int first, int last, std::string& out) {
  // The cursor stays hidden while cells are drawn, so it never flickers across the screen.
  if (cursor_visible_ != 0) set_cursor_visible(false, out);
  for (int column = first; column <= last; ++column) {
    const Cell cell = model.cell(origin_.x + column, origin_.y + row);
    move_to(column, row, out);
    if (cell.attribute != attribute_) {
      out += "\x1b[";
      append_number(out, sgr_foreground(cell.attribute & 15));
      out += ';';
      append_number(out, sgr_background(cell.attribute >> 4));
      out += 'm';
      attribute_ = cell.attribute;
    }
    out += cp850_glyph_utf8(cell.character);
    shown_[static_cast<std::size_t>(row * view_columns_ + column)] = {cell, true};
    // After the last column the terminal's cursor waits to wrap: its place is not to be trusted.
    const bool trusted = column + 1 < size_.columns && !width_uncertain(cell.character);
    cursor_column_ = trusted ? column + 1 : -1;
  }
}

void TerminalScreen::move_to(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, column + 1);
  out += 'H';
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalScreen::draw_title(MemoryConsole& model, std::string& out) {
  const Text title = model.title();
  if (title_known_ && title == title_) return;
  title_ = title;
  title_known_ = true;
  // Every byte shows as its glyph, so a title can hold no control byte that ends the sequence early.
  std::string shown;
  for (const char byte : title) {
    const std::string_view glyph = cp850_glyph_utf8(static_cast<std::uint8_t>(byte));
    if (shown.size() + glyph.size() > longest_title_bytes) break;
    shown += glyph;
  }
  out += "\x1b]2;";
  out += shown;
  out += '\a';
}

void TerminalScreen::draw_cursor(const MemoryConsole& model, std::string& out) {
  const Coord cursor = model.cursor();
  const int column = cursor.x - origin_.x;
  const int row = cursor.y - origin_.y;
  const bool inside = column >= 0 && column < view_columns_ && row >= 0 && row < view_rows_;
  const bool visible = inside && model.shape().visible;
  if (visible) move_to(column, row, out);
  if (cursor_visible_ != static_cast<int>(visible)) set_cursor_visible(visible, out);
}

void TerminalScreen::set_cursor_visible(bool visible, std::string& out) {
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursor_visible_ = visible ? 1 : 0;
}

}  // namespace qv
