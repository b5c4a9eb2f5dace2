#pragma once
// A console held in memory with the semantics of a Windows console screen buffer: a cell grid
// with a window onto it, a cursor, a title and an input queue. Tests fill the queue and read
// the cells; the terminal device keeps one as the model it draws.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console_device.h"

namespace qv {

class MemoryConsole : public ConsoleDevice {
 public:
  explicit MemoryConsole(int columns = 80, int rows = 25);

  bool buffer_info(BufferInfo& info) override;
  void write_row(Coord at, const Cell* cells, int count) override;
  void scroll_up(Cell fill) override;
  void fill_characters(std::uint8_t character, int count, Coord from) override;
  void fill_attributes(std::uint8_t attribute, int count, Coord from) override;
  bool set_cursor_position(Coord position) override;
  void set_text_attribute(std::uint8_t attribute) override;
  bool cursor_shape(CursorShape& shape) override;
  void set_cursor_shape(CursorShape shape) override;
  Text title() override;
  void set_title(const Text& title) override;
  bool set_buffer_size(int columns, int rows) override;
  bool set_window(Rect window) override;
  bool peek_input(InputRecord& record) override;
  bool remove_input() override;
  bool wait_for_input() override;

  // --- Reading the state (tests, renderers) ---
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  Coord cursor() const { return cursor_; }
  Rect window() const { return window_; }
  const Cell& cell(int x, int y) const { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
  std::uint8_t text_attribute() const { return text_attribute_; }
  CursorShape shape() const { return shape_; }
  // The characters of one row (0-based), trailing blanks removed.
  std::string row_text(int y) const;
  std::size_t queued_input() const { return input_.size(); }

  // --- Driving it (tests, the terminal's key decoder) ---
  void push_input(const InputRecord& record) { input_.push_back(record); }
  // A key press and, unless told otherwise, its release.
  void push_key(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers = 0, bool with_release = true);
  // Called by wait_for_input when the queue is empty; it may push input. When the queue is still
  // empty afterwards, the wait reports that no input can ever arrive.
  void on_wait(std::function<void(MemoryConsole&)> hook) { wait_hook_ = std::move(hook); }
  // The largest window the device shows; set_window refuses anything bigger.
  void set_largest_window(int columns, int rows) { largest_columns_ = columns; largest_rows_ = rows; }
  void set_cursor_shape_readable(bool readable) { shape_readable_ = readable; }

 private:
  Cell& cell_at(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  Coord cursor_;
  Rect window_;
  std::uint8_t text_attribute_ = 7;
  CursorShape shape_;
  bool shape_readable_ = true;
  Text title_;
  int largest_columns_ = 1000;
  int largest_rows_ = 1000;
  std::deque<InputRecord> input_;
  std::function<void(MemoryConsole&)> wait_hook_;
};

}  // namespace qv
