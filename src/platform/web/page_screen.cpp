/*
 * Builds each frame for the page from the in-memory console's window: the rows whose cells changed
 * since the last frame, each as runs of one attribute with their glyphs in UTF-8, plus the cursor
 * and title when they changed. Between frames, PageScreen keeps the last sent cells, window size,
 * cursor and title, so an unchanged model yields a frame with no rows, cursor or title.
 */
#include "platform/web/page_screen.h"

#include "text/code_page_850.h"

namespace qv {

// Consecutive cells sharing an attribute form one run: attributes 7, 7, 0x1F give two runs, of 2
// cells and 1.
std::vector<PageRun> page_runs(const MemoryConsole& model, int window_row) {
  const Rect window = model.window();
  std::vector<PageRun> runs;
  for (int x = window.left; x <= window.right; ++x) {
    const Cell& cell = model.cell(x, window.top + window_row);
    if (runs.empty() || runs.back().attribute != cell.attribute) runs.push_back({cell.attribute, 0, {}});
    runs.back().cells += 1;
    runs.back().glyphs += cp850_glyph_utf8(cell.character);
  }
  return runs;
}

PageFrame PageScreen::frame(MemoryConsole& model) {
  const Rect window = model.window();
  PageFrame frame;
  frame.columns = window.right - window.left + 1;
  frame.rows = window.bottom - window.top + 1;
  const bool resized = frame.columns != columns_ || frame.rows != rows_;
  if (resized) {
    columns_ = frame.columns;
    rows_ = frame.rows;
    shown_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{});
  }
  for (int y = 0; y < rows_; ++y) {
    // After a resize every row is sent, whatever the reset cells compare to.
    bool changed = resized;
    for (int x = 0; x < columns_; ++x) {
      Cell& shown = shown_[static_cast<std::size_t>(y * columns_ + x)];
      const Cell& cell = model.cell(window.left + x, window.top + y);
      if (shown != cell) {
        shown = cell;
        changed = true;
      }
    }
    if (changed) frame.changed_rows.push_back({y, page_runs(model, y)});
  }

  const Coord position = model.cursor();
  const CursorShape shape = model.shape();
  // A cursor outside the window is not shown.
  const bool inside = position.x >= window.left && position.x <= window.right && position.y >= window.top &&
                      position.y <= window.bottom;
  const PageCursor cursor{position.x - window.left, position.y - window.top, shape.visible && inside, shape.size};
  // Also resent on a resize, when the page starts afresh.
  if (!cursor_ || *cursor_ != cursor || resized) frame.cursor = cursor_ = cursor;

  const Text title = model.title();
  // No title is stored before the first frame, so that frame always carries one.
  if (!title_ || *title_ != title) {
    title_ = title;
    frame.title = cp850_to_utf8(title);
  }
  return frame;
}

}  // namespace qv
