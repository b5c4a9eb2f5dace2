#include "platform/web/web_console.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/web/page_keys.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

// The page's script (web/page.js) hands itself to the module as Module.page.

// The oldest press the page queued: its code and key into the buffers, the modifier flags as
// the result; -1 when none is queued.
EM_JS(int, page_next_key, (char* code, int code_size, char* key, int key_size), {
  const press = Module.page.nextKey();
  if (!press) return -1;
  stringToUTF8(press.code, code, code_size);
  stringToUTF8(press.key, key, key_size);
  return press.modifiers;
});

// Suspends the program (Asyncify) until the page queues a press: no timer, no polling.
EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.page.keyArrival(); });

EM_JS(void, page_set_size, (int columns, int rows), { Module.page.setSize(columns, rows); });

// Every glyph is one UTF-16 unit, so a run of n cells is n units of the row's text.
EM_JS(void, page_set_row, (int row, const std::uint8_t* attributes, const int* cells, int run_count, const char* glyphs), {
  const text = UTF8ToString(glyphs);
  const runs = [];
  let at = 0;
  for (let i = 0; i < run_count; ++i) {
    const count = HEAP32[(cells >> 2) + i];
    runs.push([HEAPU8[attributes + i], text.substr(at, count)]);
    at += count;
  }
  Module.page.setRow(row, runs);
});

EM_JS(void, page_set_cursor, (int column, int row, int visible, int size), {
  Module.page.setCursor(column, row, visible != 0, size);
});

EM_JS(void, page_set_title, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });

// The frame is complete: the page tells screen readers what it holds.
EM_JS(void, page_frame_shown, (), { Module.page.frameShown(); });

// Key names and the longest character fit; a longer key name is no key of the console.
constexpr int key_text_size = 32;

}  // namespace

WebConsole::WebConsole() {
  set_largest_window(32767, 32767);  // the page shows any size the program asks for
}

void WebConsole::present() {
  const PageFrame frame = screen_.frame(*this);
  if (frame.empty()) return;
  page_set_size(frame.columns, frame.rows);
  std::vector<std::uint8_t> attributes;
  std::vector<int> cells;
  std::string glyphs;
  for (const PageRow& row : frame.changed_rows) {
    attributes.clear();
    cells.clear();
    glyphs.clear();
    for (const PageRun& run : row.runs) {
      attributes.push_back(run.attribute);
      cells.push_back(run.cells);
      glyphs += run.glyphs;
    }
    page_set_row(row.row, attributes.data(), cells.data(), static_cast<int>(row.runs.size()), glyphs.c_str());
  }
  if (frame.cursor) page_set_cursor(frame.cursor->column, frame.cursor->row, frame.cursor->visible, frame.cursor->size);
  if (frame.title) page_set_title(frame.title->c_str());
  page_frame_shown();
}

void WebConsole::fill_characters(std::uint8_t character, int count, Coord from) {
  // A clear of the whole screen would wipe a screen the page never showed: keys typed ahead (a
  // paste of a whole pass and the key after it) end a pass and clear it without a wait. The page
  // gets that screen first, so that a screen reader hears its lines.
  if (from == Coord{0, 0} && count >= columns() * rows()) present();
  MemoryConsole::fill_characters(character, count, from);
}

void WebConsole::take_page_keys() {
  char code[key_text_size];
  char key[key_text_size];
  while (queued_input() == 0) {
    const int modifiers = page_next_key(code, key_text_size, key, key_text_size);
    if (modifiers < 0) return;
    if (const auto record = page_key_press(code, key, static_cast<std::uint32_t>(modifiers))) push_input(*record);
  }
}

bool WebConsole::peek_input(InputRecord& record) {
  if (queued_input() == 0) take_page_keys();
  return MemoryConsole::peek_input(record);
}

bool WebConsole::wait_for_input() {
  for (;;) {
    take_page_keys();
    if (queued_input() > 0) return true;
    present();
    page_wait_for_key();
  }
}

}  // namespace qv

// Whether a character that arrives as text (an on-screen keyboard's field) gives the console a
// key. The page takes back with Backspace only the characters that typed something: one outside
// code page 850 left nothing on the line to erase.
extern "C" EMSCRIPTEN_KEEPALIVE int page_character_types(std::uint32_t code_point) {
  std::string key;
  qv::append_utf8(key, static_cast<char32_t>(code_point));
  return qv::page_key_press("", key, 0).has_value() ? 1 : 0;
}
