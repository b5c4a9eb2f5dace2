#pragma once
// The page renderer: what a web page must change so that it shows the in-memory console's window
// as text: the rows whose cells changed, each cut into runs of one attribute with the glyphs of
// code page 850, the cursor and the title. Pure logic: the page's script applies the frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_console.h"

namespace qv {

struct PageRun {
  std::uint8_t attribute = 7;
  int cells = 0;
  std::string glyphs;  // UTF-8, one glyph per cell, each one UTF-16 unit wide
  friend bool operator==(const PageRun&, const PageRun&) = default;
};

struct PageRow {
  int row = 0;  // counted from 0, the window's top row
  std::vector<PageRun> runs;
};

struct PageCursor {
  int column = 0;  // in the window, counted from 0
  int row = 0;
  bool visible = true;
  int size = 10;  // percent of the cell height
  friend bool operator==(const PageCursor&, const PageCursor&) = default;
};

struct PageFrame {
  int columns = 0;  // the window's size: the page shows this many rows of this many cells
  int rows = 0;
  std::vector<PageRow> changed_rows;
  std::optional<PageCursor> cursor;  // when it changed
  std::optional<std::string> title;  // UTF-8, when it changed
  bool empty() const { return changed_rows.empty() && !cursor && !title; }
};

class PageScreen {
 public:
  // What changed since the last frame; the first frame (or one after the window's size changed)
  // holds every row.
  PageFrame frame(MemoryConsole& model);

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> shown_;
  std::optional<PageCursor> cursor_;
  std::optional<Text> title_;
};

// The runs of one row of the model's window.
std::vector<PageRun> page_runs(const MemoryConsole& model, int window_row);

}  // namespace qv
