#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <array>

#include "platform/posix_io.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

// Beyond this the terminal might not take the title in one piece.
constexpr std::size_t longest_title_bytes = 1024;
// Changed blanks at the end of a row or of the screen are erased rather than drawn once there
// are at least this many: an erase costs a move, perhaps a colour and three bytes.
constexpr int fewest_erased_in_a_row = 4;
constexpr int fewest_erased_below = 12;

int foreground(int attribute) { return attribute & 15; }
int background(int attribute) { return attribute >> 4; }

// A blank shows its background only.
bool is_blank(const Cell& cell) { return cell.character == ' '; }

void append_csi(std::string& out, int value, char final_byte) {
  out += "\x1b[";
  out += std::to_string(value);
  out += final_byte;
}

std::string cursor_position(int column, int row) {
  std::string out = "\x1b[";
  if (row > 0 || column > 0) out += std::to_string(row + 1);
  if (column > 0) {
    out += ';';
    out += std::to_string(column + 1);
  }
  out += 'H';
  return out;
}

// The SGR parameters of an attribute's two colours.
std::string colour_parameters(int attribute) {
  return std::to_string(sgr_foreground(foreground(attribute))) + ';' +
         std::to_string(sgr_background(background(attribute)));
}

std::string cursor_forward(int count) {
  if (count == 1) return "\x1b[C";
  std::string out;
  append_csi(out, count, 'C');
  return out;
}

// Glyphs outside the Latin and box ranges have an uncertain width on some terminals: after one,
// the next cell is reached by an explicit move rather than trusted to follow.
bool width_uncertain(std::uint8_t byte) {
  const char32_t glyph = cp850_glyph(byte);
  return glyph >= 0x2000 && !(glyph >= 0x2500 && glyph <= 0x25A0);
}

}  // namespace

void TerminalScreen::resize(TerminalSize size) {
  size.columns = size.columns > 0 ? size.columns : 80;
  size.rows = size.rows > 0 ? size.rows : 25;
  if (size == size_) return;
  size_ = size;
  full_redraw_ = true;
}

std::string TerminalScreen::frame(MemoryConsole& model) {
  std::string out;
  // A window of another size leaves cells of the old one behind: those go with a full redraw.
  const TerminalSize view = view_size(model);
  if (view_rows_ > 0 && (view.columns != view_columns_ || view.rows != view_rows_)) full_redraw_ = true;
  if (full_redraw_) {
    view_columns_ = view_rows_ = 0;  // places the view afresh
    title_known_ = false;            // a stopped program's title may have been put back meanwhile
    cursor_visible_.reset();
  }
  place_view(model);
  if (full_redraw_) {
    clear_terminal(model, out);
    full_redraw_ = false;
  }

  // The screen's end is blanks of one background: erased in one go when enough of it changed.
  const int cells = view_columns_ * view_rows_;
  const BlankTail tail = blank_tail(model, 0, cells);
  const bool erase_the_end = erase_paints_ && tail.changed >= fewest_erased_below;
  const int first_changed = tail.first_changed.value_or(cells);
  const int drawn_until = erase_the_end ? first_changed : cells;
  for (int row = 0; row * view_columns_ < drawn_until; ++row) {
    draw_row(model, row, std::min(view_columns_, drawn_until - row * view_columns_), out);
  }
  if (erase_the_end) {
    erase(first_changed % view_columns_, first_changed / view_columns_, tail.background, "\x1b[J", out);
    for (int i = first_changed; i < cells; ++i) shown_[static_cast<std::size_t>(i)] = {model_cell(model, i % view_columns_, i / view_columns_), true};
  }
  draw_title(model, out);
  draw_cursor(model, out);
  return out;
}

void TerminalScreen::clear_terminal(const MemoryConsole& model, std::string& out) {
  // Cleared in the colours most cells have, so those need not be sent again.
  std::array<int, 256> counts{};
  for (int row = 0; row < view_rows_; ++row) {
    for (int column = 0; column < view_columns_; ++column) ++counts[model_cell(model, column, row).attribute];
  }
  const int attribute = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  out += "\x1b[0;";
  out += colour_parameters(attribute);
  out += "m\x1b[H\x1b[2J";
  attribute_ = attribute;
  cursor_column_ = cursor_row_ = 0;
  // Where the clear left the terminal's own background, every cell is still to be drawn.
  for (Shown& cell : shown_) cell = {Cell{' ', static_cast<std::uint8_t>(attribute)}, erase_paints_};
  if (!erase_paints_) draw_margin(static_cast<std::uint8_t>(attribute), out);
}

void TerminalScreen::draw_margin(std::uint8_t attribute, std::string& out) {
  // The terminal's cells right of the view and below it: blanks in the clear's colours, as an
  // erase paints them where erasing paints. The view is drawn after them.
  const Cell blank{' ', attribute};
  for (int row = 0; row < size_.rows; ++row) {
    const int first = row < view_rows_ ? view_columns_ : 0;
    if (first >= size_.columns) continue;
    move_to(first, row, out);
    set_attribute(blank, out);
    out.append(static_cast<std::size_t>(size_.columns - first), ' ');
    cursor_column_.reset();  // the last column reached: the cursor waits to wrap
  }
}

TerminalSize TerminalScreen::view_size(const MemoryConsole& model) const {
  const Rect window = model.window();
  return {std::min(size_.columns, window.right - window.left + 1),
          std::min(size_.rows, window.bottom - window.top + 1)};
}

TerminalScreen::BlankTail TerminalScreen::blank_tail(const MemoryConsole& model, int begin, int end) const {
  const auto cell_at = [&](int i) -> const Cell& { return model_cell(model, i % view_columns_, i / view_columns_); };
  BlankTail tail{end, 0, std::nullopt, 0};
  if (begin == end || !is_blank(cell_at(end - 1))) return tail;
  tail.background = background(cell_at(end - 1).attribute);
  const auto continues_tail = [&](int i) {
    return is_blank(cell_at(i)) && background(cell_at(i).attribute) == tail.background;
  };
  while (tail.from > begin && continues_tail(tail.from - 1)) --tail.from;
  for (int i = tail.from; i < end; ++i) {
    if (shows(i % view_columns_, i / view_columns_, cell_at(i))) continue;
    if (!tail.first_changed) tail.first_changed = i;
    ++tail.changed;
  }
  return tail;
}

void TerminalScreen::place_view(const MemoryConsole& model) {
  const Rect window = model.window();
  const auto [columns, rows] = view_size(model);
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

void TerminalScreen::draw_row(const MemoryConsole& model, int row, int end, std::string& out) {
  // A row drawn to its end may end in blanks of one background: erased when enough changed.
  if (erase_paints_ && end == view_columns_) {
    const int row_start = row * view_columns_;
    const BlankTail tail = blank_tail(model, row_start, row_start + end);
    if (tail.changed >= fewest_erased_in_a_row) {
      const int erase_from = *tail.first_changed - row_start;
      draw_cells(model, row, erase_from, out);
      erase(erase_from, row, tail.background, "\x1b[K", out);
      for (int column = erase_from; column < end; ++column) shown(column, row) = {model_cell(model, column, row), true};
      return;
    }
  }
  draw_cells(model, row, end, out);
}

void TerminalScreen::draw_cells(const MemoryConsole& model, int row, int end, std::string& out) {
  for (int column = 0; column < end; ++column) {
    const Cell& cell = model_cell(model, column, row);
    if (shows(column, row, cell)) continue;
    // Unchanged cells just before a change are sent again when that is shorter than a move.
    if (cursor_row_ == row && cursor_column_ && *cursor_column_ < column) {
      const int from = *cursor_column_;
      bool cheap = true;
      for (int k = from; k < column && cheap; ++k) cheap = costs_one_byte(model_cell(model, k, row));
      if (cheap && static_cast<std::size_t>(column - from) < move_sequence(column, row).size()) {
        for (int k = from; k < column; ++k) draw_cell(model_cell(model, k, row), k, row, out);
      }
    }
    draw_cell(cell, column, row, out);
  }
}

bool TerminalScreen::costs_one_byte(const Cell& cell) const {
  if (!attribute_ || cp850_glyph_utf8(cell.character).size() != 1) return false;
  if (is_blank(cell)) return background(cell.attribute) == background(*attribute_);
  return cell.attribute == *attribute_;
}

void TerminalScreen::draw_cell(const Cell& cell, int column, int row, std::string& out) {
  move_to(column, row, out);
  set_attribute(cell, out);
  out += cp850_glyph_utf8(cell.character);
  shown(column, row) = {cell, true};
  if (width_uncertain(cell.character)) {
    cursor_column_.reset();
    cursor_row_.reset();
  } else if (column + 1 >= size_.columns) {
    cursor_column_.reset();  // the cursor waits to wrap: its row is known, its column is not
  } else {
    cursor_column_ = column + 1;
  }
}

bool TerminalScreen::shows(int column, int row, const Cell& cell) const {
  const Shown& on_screen = shown(column, row);
  if (!on_screen.known) return false;
  if (is_blank(cell) && is_blank(on_screen.cell)) return background(cell.attribute) == background(on_screen.cell.attribute);
  return on_screen.cell == cell;
}

void TerminalScreen::erase(int column, int row, int background_colour, std::string_view sequence, std::string& out) {
  move_to(column, row, out);
  const int kept_foreground = attribute_ ? foreground(*attribute_) : 7;
  set_attribute(Cell{' ', static_cast<std::uint8_t>(background_colour << 4 | kept_foreground)}, out);
  out += sequence;
}

void TerminalScreen::set_attribute(const Cell& cell, std::string& out) {
  const int wanted_foreground = foreground(cell.attribute);
  const int wanted_background = background(cell.attribute);
  if (attribute_) {
    const bool foreground_right = is_blank(cell) || foreground(*attribute_) == wanted_foreground;
    const bool background_right = background(*attribute_) == wanted_background;
    if (foreground_right && background_right) return;
    if (foreground_right) {
      append_csi(out, sgr_background(wanted_background), 'm');
      attribute_ = (*attribute_ & 15) | wanted_background << 4;
      return;
    }
    if (background_right) {
      append_csi(out, sgr_foreground(wanted_foreground), 'm');
      attribute_ = (*attribute_ & 0xF0) | wanted_foreground;
      return;
    }
  }
  out += "\x1b[";
  out += colour_parameters(cell.attribute);
  out += 'm';
  attribute_ = cell.attribute;
}

std::string TerminalScreen::move_sequence(int column, int row) const {
  std::string best = cursor_position(column, row);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_row_ == row) {
    if (column == 0) consider("\r");
    if (column > 0) consider("\r" + cursor_forward(column));
    if (cursor_column_ && column > *cursor_column_) consider(cursor_forward(column - *cursor_column_));
    if (cursor_column_ && *cursor_column_ > column) {
      std::string back;
      append_csi(back, *cursor_column_ - column, 'D');
      consider(back);
    }
  } else if (cursor_row_ && row > *cursor_row_ && row - *cursor_row_ <= 3) {
    // Line feeds below the last row of the view never scroll: the view lies inside the terminal.
    std::string down;
    for (int k = *cursor_row_; k < row; ++k) down += "\r\n";
    if (column > 0) down += cursor_forward(column);
    consider(down);
  }
  return best;
}

void TerminalScreen::move_to(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  out += move_sequence(column, row);
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalScreen::draw_title(MemoryConsole& model, std::string& out) {
  const Text title = model.title();
  if (title_known_ && title == title_) return;
  title_ = title;
  title_known_ = true;
  // Every byte shows as its glyph, so a title can hold no control byte that ends the sequence early.
  out += "\x1b]2;";
  out += cp850_to_utf8(title, longest_title_bytes);
  out += '\a';
}

void TerminalScreen::draw_cursor(const MemoryConsole& model, std::string& out) {
  const Coord cursor = model.cursor();
  const int column = cursor.x - origin_.x;
  const int row = cursor.y - origin_.y;
  const bool inside = column >= 0 && column < view_columns_ && row >= 0 && row < view_rows_;
  const bool visible = inside && model.shape().visible;
  if (visible) move_to(column, row, out);
  if (cursor_visible_ != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = visible;
  }
  hand_over_at_ = {std::clamp(column, 0, std::max(view_columns_ - 1, 0)), std::clamp(row, 0, std::max(view_rows_ - 1, 0))};
}

std::string TerminalScreen::hand_over() const {
  if (view_rows_ == 0 || !hand_over_at_) return {};
  const Coord at = *hand_over_at_;
  if (at.x == 0) return cursor_position(0, at.y);
  // Inside a row: what follows starts on the row below, scrolling only from the bottom row.
  if (at.y + 1 < size_.rows) return cursor_position(0, at.y + 1);
  return cursor_position(0, at.y) + "\r\n";
}

}  // namespace qv
