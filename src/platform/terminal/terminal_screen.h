#pragma once
// The terminal renderer: the in-memory console's window drawn at the terminal's top-left as
// bytes for a VT-style terminal. The first frame clears the terminal; later frames send only
// the cells that changed, with absolute colours on every cell, so no terminal default shows.
#include <string>
#include <vector>

#include "platform/memory/memory_console.h"

namespace qv {

struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Console colour (bit 0 blue, 1 green, 2 red, 3 bright) → SGR code: 30-37 / 90-97 for the
// foreground, 40-47 / 100-107 for the background.
int sgr_foreground(int colour);
int sgr_background(int colour);

class TerminalScreen {
 public:
  explicit TerminalScreen(TerminalSize size = {}) { resize(size); }

  // The terminal's size changed (or is first known); the next frame redraws everything.
  void resize(TerminalSize size);
  // The terminal's content is unknown (after a stop, for instance); the next frame redraws everything.
  void invalidate() { full_redraw_ = true; }
  // The bytes that bring the terminal from what it shows to what the model holds: cells, title,
  // cursor. Empty when nothing changed.
  std::string frame(MemoryConsole& model);
  // How many terminal rows the last frame's screen covers (0 before the first frame).
  int drawn_rows() const { return view_rows_; }
  TerminalSize size() const { return size_; }

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };

  void place_view(const MemoryConsole& model);
  void draw_cells(const MemoryConsole& model, std::string& out);
  void draw_run(const MemoryConsole& model, int row, int first, int last, std::string& out);
  void move_to(int column, int row, std::string& out);
  void draw_title(MemoryConsole& model, std::string& out);
  void draw_cursor(const MemoryConsole& model, std::string& out);
  void set_cursor_visible(bool visible, std::string& out);

  TerminalSize size_;
  bool full_redraw_ = true;
  // The part of the model's buffer on screen: its top-left cell and its size.
  Coord origin_;
  int view_columns_ = 0;
  int view_rows_ = 0;
  std::vector<Shown> shown_;
  // What the terminal is known to be in; -1 (or unknown) after a clear or an unpredictable move.
  int attribute_ = -1;
  int cursor_column_ = -1;
  int cursor_row_ = -1;
  int cursor_visible_ = -1;
  bool title_known_ = false;
  std::string title_;
};

}  // namespace qv
