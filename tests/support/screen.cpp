/*
 * Turns the in-memory console into dump text and feeds it key presses. row_dump walks one row's
 * cells, writing an attribute marker only where the attribute changes and escaping each byte
 * through shown. screen_dump and expected_screen end every row with a newline, so a test can
 * compare the two as whole strings. The typing helpers map each byte to a scan code and a Shift
 * flag and push the keys onto the console's queue in the order given.
 */
#include "support/screen.h"

#include <cstdio>

namespace qv::test {

namespace {

// The low nibble is the foreground and the high nibble the background. So 0x1F gives "[15/1]", and
// 0x07 gives "[7]" because a black background is left out.
std::string marker(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  if (background == 0) return "[" + std::to_string(foreground) + "]";
  return "[" + std::to_string(foreground) + "/" + std::to_string(background) + "]";
}

// A literal "[" or backslash is doubled so that it cannot be read as the start of a marker or an
// escape.
std::string shown(std::uint8_t character) {
  if (character == '[') return "[[";
  if (character == '\\') return "\\\\";
  if (character == 253) return "²";
  // Other bytes below 32 or above 126 print as \x and two uppercase hex digits, for example byte 7
  // as "\x07".
  if (character >= 32 && character <= 126) return std::string(1, static_cast<char>(character));
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", character);
  return escaped;
}

// The key of a character: the control keys by name, the rest from the US layout.
UsKey key_of(std::uint8_t character) {
  switch (character) {
    case '\r': return {scan_enter, false};
    case 27: return {scan_escape, false};
    case '\b': return {scan_backspace, false};
    case '\t': return {scan_tab, false};
    default: return us_key_of(character);  // none for a character typed with Alt and the keypad
  }
}

}  // namespace

std::string row_dump(const MemoryConsole& console, int y) {
  int end = console.columns();
  // Blanks are trimmed from the right only while they keep the last column's attribute, so a blank
  // run in another colour stays in the dump.
  const std::uint8_t trailing_attribute = console.cell(end - 1, y).attribute;
  while (end > 0 && console.cell(end - 1, y).character == ' ' &&
         console.cell(end - 1, y).attribute == trailing_attribute) {
    --end;
  }
  std::string dump;
  int current = -1;
  for (int x = 0; x < end; ++x) {
    const Cell& cell = console.cell(x, y);
    // current starts at -1, which no byte attribute equals, so the first cell always opens with a
    // marker.
    if (cell.attribute != current) dump += marker(cell.attribute);
    current = cell.attribute;
    dump += shown(cell.character);
  }
  const bool has_trailing_blanks = end < console.columns();
  // Trimmed blanks get a closing marker only when their attribute differs from the last one
  // written. An all-blank row in attribute 7 therefore dumps as "[7]", because current is still
  // -1.
  if (has_trailing_blanks && trailing_attribute != current) dump += marker(trailing_attribute);
  return dump;
}

std::string dumped_text(std::string_view bytes) {
  std::string dump;
  for (const char byte : bytes) dump += shown(static_cast<std::uint8_t>(byte));
  return dump;
}

std::string screen_dump(const MemoryConsole& console) {
  std::string dump;
  for (int y = 0; y < console.rows(); ++y) dump += row_dump(console, y) + "\n";
  return dump;
}

std::string expected_screen(const std::vector<std::string>& rows, int total_rows, const std::string& blank_row) {
  std::string dump;
  for (const std::string& row : rows) dump += row + "\n";
  for (int y = static_cast<int>(rows.size()); y < total_rows; ++y) dump += blank_row + "\n";
  return dump;
}

void type_char(MemoryConsole& console, std::uint8_t character) {
  const UsKey key = key_of(character);
  // Shift is set only when the US layout marks the key as shifted; the control keys from key_of
  // never are.
  const std::uint32_t modifiers = key.shifted ? std::uint32_t{modifier_shift} : 0u;
  console.push_key(character, key.scan_code, modifiers);
}

void type_text(MemoryConsole& console, std::string_view text) {
  for (const char character : text) type_char(console, static_cast<std::uint8_t>(character));
}

void type_line(MemoryConsole& console, std::string_view text) {
  type_text(console, text);
  press_enter(console);
}

void press_enter(MemoryConsole& console) { console.push_key('\r', scan_enter); }
void press_escape(MemoryConsole& console) { console.push_key(27, scan_escape); }
void press_backspace(MemoryConsole& console) { console.push_key('\b', scan_backspace); }

// Character 0 marks a key that types nothing.
void press_extended(MemoryConsole& console, std::uint16_t scan_code, std::uint32_t modifiers) {
  console.push_key(0, scan_code, modifiers);
}

}  // namespace qv::test
