#pragma once
// The terminal renderer: the in-memory console's window drawn at the terminal's top-left as
// bytes for a VT-style terminal. The first frame clears the terminal in the colours most of the
// screen has; later frames send only the cells that changed, with absolute colours, so no
// terminal default shows. A blank shows only its background, so a blank whose foreground alone
// changed is left as it is. Erasing is used where the terminal fills erased cells with the
// background in force; elsewhere (GNU screen, by default) every cell is drawn, those of the
// terminal outside the window too.
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_console.h"

namespace qv {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// How the terminal fills the cells it erases.
enum class Erasing {
  in_current_colours,  // the background in force: erasing paints
  in_default_colours,  // the terminal's own default: cells are drawn, never erased
};

class TerminalScreen {
 public:
  explicit TerminalScreen(TerminalSize size = {}, Erasing erasing = Erasing::in_current_colours)
      : erase_paints_(erasing == Erasing::in_current_colours) {
    resize(size);
  }

  // The terminal's size is (first) known; a size other than the last one redraws everything.
  void resize(TerminalSize size);
  // The terminal's content is unknown (after a stop, for instance); the next frame redraws everything.
  void invalidate() { full_redraw_ = true; }
  // The bytes that bring the terminal from what it shows to what the model holds: cells, title,
  // cursor. Empty when nothing changed.
  std::string frame(MemoryConsole& model);
  // How many terminal rows the last frame's screen covers (0 before the first frame).
  int drawn_rows() const { return view_rows_; }
  TerminalSize size() const { return size_; }
  // The bytes that leave the terminal's cursor where whatever follows the program should start:
  // where the last frame's cursor stands, or at the start of the row below when that cursor
  // stands inside a row. Empty before the first frame.
  std::string hand_over() const;

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  // The blanks of one background that end a stretch of the view's cells (counted row by row),
  // and how many of them the terminal does not show yet.
  struct BlankTail {
    int from;           // the first of them; the stretch's end when its last cell is no blank
    int background;
    std::optional<int> first_changed;
    int changed;
  };

  // The part of the model's window the terminal can show.
  TerminalSize view_size(const MemoryConsole& model) const;
  BlankTail blank_tail(const MemoryConsole& model, int begin, int end) const;

  void clear_terminal(const MemoryConsole& model, std::string& out);
  void draw_margin(std::uint8_t attribute, std::string& out);
  void place_view(const MemoryConsole& model);
  // Draws the changed cells of a row's first `end` columns.
  void draw_row(const MemoryConsole& model, int row, int end, std::string& out);
  void draw_cells(const MemoryConsole& model, int row, int end, std::string& out);
  void draw_cell(const Cell& cell, int column, int row, std::string& out);
  bool costs_one_byte(const Cell& cell) const;
  // Whether the terminal's cell already looks like the model's.
  bool shows(int column, int row, const Cell& cell) const;
  void erase(int column, int row, int background_colour, std::string_view sequence, std::string& out);
  void set_attribute(const Cell& cell, std::string& out);
  std::string move_sequence(int column, int row) const;
  void move_to(int column, int row, std::string& out);
  void draw_title(MemoryConsole& model, std::string& out);
  void draw_cursor(const MemoryConsole& model, std::string& out);

  const Cell& model_cell(const MemoryConsole& model, int column, int row) const {
    return model.cell(origin_.x + column, origin_.y + row);
  }
  Shown& shown(int column, int row) { return shown_[static_cast<std::size_t>(row * view_columns_ + column)]; }
  const Shown& shown(int column, int row) const {
    return shown_[static_cast<std::size_t>(row * view_columns_ + column)];
  }

  TerminalSize size_{0, 0};
  bool erase_paints_ = true;
  bool full_redraw_ = true;
  // The part of the model's buffer on screen: its top-left cell and its size.
  Coord origin_;
  int view_columns_ = 0;
  int view_rows_ = 0;
  std::vector<Shown> shown_;
  // What the terminal is known to be in, none when unknown. The attribute holds the colours in
  // force; the cursor's column is unknown (but its row known) while it waits to wrap.
  std::optional<int> attribute_;
  std::optional<int> cursor_column_;
  std::optional<int> cursor_row_;
  std::optional<bool> cursor_visible_;
  // Where the model's cursor stood on the terminal after the last frame.
  std::optional<Coord> hand_over_at_;
  bool title_known_ = false;
  std::string title_;
};

}  // namespace qv
