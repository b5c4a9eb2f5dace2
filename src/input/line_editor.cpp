#include "input/line_editor.h"

#include "input/keys.h"
#include "platform/pc_keyboard.h"

namespace qv {

namespace {

// A hidden cursor shows while a line is typed, and hides again however the typing ends.
class VisibleCursorWhileTyping {
 public:
  explicit VisibleCursorWhileTyping(Console& console) : console_(console) {
    if (console_.cursor_shape.visible) return;
    console_.device.set_cursor_shape(CursorShape{console_.cursor_shape.size, true});
    console_.cursor_restore_mark = true;
  }
  ~VisibleCursorWhileTyping() {
    if (!console_.cursor_restore_mark) return;
    console_.device.set_cursor_shape(console_.cursor_shape);
    console_.cursor_restore_mark = false;
  }
  VisibleCursorWhileTyping(const VisibleCursorWhileTyping&) = delete;
  VisibleCursorWhileTyping& operator=(const VisibleCursorWhileTyping&) = delete;

 private:
  Console& console_;
};

// One cell back in writing order; over a pending scroll that is the bottom-right cell just filled.
void step_back(Console& console) {
  const bool scroll_owed = console.pending_scroll;
  console.pending_scroll = false;
  const ScreenSize size = screen_size(console);
  if (scroll_owed) {
    set_cursor(console, size.columns, size.rows);
    return;
  }
  const ScreenPosition cursor = get_cursor(console);
  if (cursor.column > 1) {
    set_cursor(console, cursor.column - 1, cursor.row);
  } else {
    set_cursor(console, size.columns, cursor.row - 1);  // row 0 above the top row: the row stays
  }
}

void erase_last_cell(Console& console) {
  const std::uint8_t blank = ' ';
  step_back(console);
  write_chars(console, &blank, 1);
  step_back(console);
}

bool is_ignored_control(std::uint8_t character) { return character < 32; }

}  // namespace

Text read_input_line(Console& console) {
  VisibleCursorWhileTyping cursor_shown(console);
  Text line;
  for (;;) {
    const std::uint8_t character = wait_typed_char(console.device);
    if (character == character_enter) break;
    if (character == character_backspace) {
      if (line.empty()) continue;
      erase_last_cell(console);
      line.pop_back();
    } else if (!is_ignored_control(character) && line.size() < longest_typed_line) {
      line.push_back(static_cast<char>(character));
      write_chars(console, &character, 1);
    }
  }
  print_line_end(console);
  return line;
}

}  // namespace qv
