/*
 * Keeps the screen buffer as one row-major vector, with cell (x, y) at index y*columns+x, beside
 * the cursor, window, title and an input deque. Writes and fills clip to the grid. Cursor, window
 * and size changes return false and change nothing when refused. Input is pushed at the back and
 * peeked or removed at the front.
 */
#include "platform/memory/memory_console.h"

#include <algorithm>

namespace qv {

namespace {
// The size limit of a console screen buffer in either direction.
constexpr int largest_buffer_side = 32767;
}

// Sides are kept within a console's limits, so no cell count or index can overflow an int.
MemoryConsole::MemoryConsole(int columns, int rows)
    : columns_(std::clamp(columns, 1, largest_buffer_side)), rows_(std::clamp(rows, 1, largest_buffer_side)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      window_{0, 0, columns_ - 1, rows_ - 1} {}

bool MemoryConsole::buffer_info(BufferInfo& info) {
  info.columns = columns_;
  info.rows = rows_;
  info.cursor = cursor_;
  info.window = window_;
  return true;
}

void MemoryConsole::write_row(Coord at, const Cell* cells, int count) {
  // A row outside the buffer or a negative column drops the whole write; cells past the last
  // column are cut off.
  if (at.y < 0 || at.y >= rows_ || at.x < 0) return;
  for (int i = 0; i < count && at.x + i < columns_; ++i) cell_at(at.x + i, at.y) = cells[i];
}

void MemoryConsole::scroll_up(Cell fill) {
  const auto row_length = static_cast<std::ptrdiff_t>(columns_);
  // Each row's cells move one row width toward the front, so row y+1 lands on row y.
  std::copy(cells_.begin() + row_length, cells_.end(), cells_.begin());
  std::fill(cells_.end() - row_length, cells_.end(), fill);
}

void MemoryConsole::fill_characters(std::uint8_t character, int count, Coord from) {
  if (from.x < 0 || from.y < 0 || from.x >= columns_ || from.y >= rows_ || count <= 0) return;
  // Fills run on into later rows: at 80 columns, (78, 2) with count 5 covers indices 238 to 242,
  // which is two cells of row 2 and three of row 3.
  const std::size_t first = static_cast<std::size_t>(from.y * columns_ + from.x);
  const std::size_t last = std::min(cells_.size(), first + static_cast<std::size_t>(count));
  for (std::size_t i = first; i < last; ++i) cells_[i].character = character;
}

void MemoryConsole::fill_attributes(std::uint8_t attribute, int count, Coord from) {
  if (from.x < 0 || from.y < 0 || from.x >= columns_ || from.y >= rows_ || count <= 0) return;
  const std::size_t first = static_cast<std::size_t>(from.y * columns_ + from.x);
  const std::size_t last = std::min(cells_.size(), first + static_cast<std::size_t>(count));
  for (std::size_t i = first; i < last; ++i) cells_[i].attribute = attribute;
}

bool MemoryConsole::set_cursor_position(Coord position) {
  if (position.x < 0 || position.y < 0 || position.x >= columns_ || position.y >= rows_) return false;
  cursor_ = position;
  return true;
}

void MemoryConsole::set_text_attribute(std::uint8_t attribute) { text_attribute_ = attribute; }

bool MemoryConsole::cursor_shape(CursorShape& shape) {
  if (!shape_readable_) return false;
  shape = shape_;
  return true;
}

void MemoryConsole::set_cursor_shape(CursorShape shape) {
  // Sizes outside 1 to 100 are ignored.
  if (shape.size < 1 || shape.size > 100) return;
  shape_ = shape;
}

Text MemoryConsole::title() { return title_; }

// The title ends at the first NUL byte.
void MemoryConsole::set_title(const Text& title) { title_ = title.substr(0, title.find('\0')); }

bool MemoryConsole::set_buffer_size(int columns, int rows) {
  const int window_columns = window_.right - window_.left + 1;
  const int window_rows = window_.bottom - window_.top + 1;
  if (columns < window_columns || rows < window_rows) return false;
  if (columns > largest_buffer_side || rows > largest_buffer_side) return false;
  // Both sides are at most 32767, so columns*rows fits an int; new cells are blanks in the current
  // text attribute.
  std::vector<Cell> resized(static_cast<std::size_t>(columns * rows), Cell{' ', text_attribute_});
  // Only the overlapping top-left block keeps its contents.
  for (int y = 0; y < std::min(rows, rows_); ++y) {
    for (int x = 0; x < std::min(columns, columns_); ++x) {
      resized[static_cast<std::size_t>(y * columns + x)] = cell(x, y);
    }
  }
  cells_ = std::move(resized);
  columns_ = columns;
  rows_ = rows;
  // A cursor beyond a shrunk buffer is pulled back to its last column or row.
  cursor_.x = std::min(cursor_.x, columns_ - 1);
  cursor_.y = std::min(cursor_.y, rows_ - 1);
  return true;
}

bool MemoryConsole::set_window(Rect window) {
  if (window.left < 0 || window.top < 0 || window.left > window.right || window.top > window.bottom) return false;
  if (window.right >= columns_ || window.bottom >= rows_) return false;
  if (window.right - window.left + 1 > largest_columns_ || window.bottom - window.top + 1 > largest_rows_) return false;
  window_ = window;
  return true;
}

bool MemoryConsole::peek_input(InputRecord& record) {
  if (input_.empty()) return false;
  record = input_.front();
  return true;
}

bool MemoryConsole::remove_input() {
  if (input_.empty()) return false;
  input_.pop_front();
  return true;
}

bool MemoryConsole::wait_for_input() {
  // The hook runs only on an empty queue; if it pushes nothing, the result is false.
  if (input_.empty() && wait_hook_) wait_hook_(*this);
  return !input_.empty();
}

std::string MemoryConsole::row_text(int y) const {
  std::string text;
  for (int x = 0; x < columns_; ++x) text.push_back(static_cast<char>(cell(x, y).character));
  // An all-blank row yields an empty string.
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

void MemoryConsole::push_key(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers,
                             bool with_release) {
  InputRecord press;
  press.key.character = character;
  press.key.scan_code = scan_code;
  press.key.modifiers = modifiers;
  // A default record is already a key-down key event, so the release copy only clears key_down.
  input_.push_back(press);
  if (with_release) {
    press.key.key_down = false;
    input_.push_back(press);
  }
}

}  // namespace qv
