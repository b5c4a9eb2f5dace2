#pragma once
// What the key sources share: the one lookup that reads their key tables, and the numeric
// keypad's keys as a terminal and a browser name them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc_keyboard.h"

namespace qv {

// The first row of the table whose field equals `form`; none when no row has it. Every key
// table is read through this, so adding a key is adding a row.
template <typename Row, std::size_t size, typename Field, typename Form>
constexpr const Row* find_row(const std::array<Row, size>& table, Field Row::*field, const Form& form) {
  for (const Row& row : table) {
    if (row.*field == form) return &row;
  }
  return nullptr;
}

// A key of the numeric keypad. With Num Lock on it types its character; with Num Lock off the
// digits and the decimal point are cursor keys, which the keyboard protocol numbers apart.
struct KeypadKey {
  std::uint8_t character;  // what it types
  std::uint16_t scan_code;
  bool enhanced;           // a console's enhanced flag: / and Enter, whose codes the typewriter keys share
  char application_final;  // the terminal's application keypad: SS3 and this byte
  int protocol_number;     // the progressive keyboard protocol: CSI this number u
  int protocol_cursor_number;  // the same key as a cursor key (Num Lock off); 0 for none
  std::string_view page_code;  // a browser's KeyboardEvent.code; empty for none
};

inline constexpr std::array<KeypadKey, 18> keypad_keys = {{
    {'0', scan_insert, false, 'p', 57399, 57425, "Numpad0"},                // 0, Insert
    {'1', scan_end, false, 'q', 57400, 57424, "Numpad1"},                   // 1, End
    {'2', scan_down, false, 'r', 57401, 57420, "Numpad2"},                  // 2, Down
    {'3', scan_page_down, false, 's', 57402, 57422, "Numpad3"},             // 3, Page Down
    {'4', scan_left, false, 't', 57403, 57417, "Numpad4"},                  // 4, Left
    {'5', scan_keypad_5, false, 'u', 57404, 57427, "Numpad5"},              // 5, the middle key
    {'6', scan_right, false, 'v', 57405, 57418, "Numpad6"},                 // 6, Right
    {'7', scan_home, false, 'w', 57406, 57423, "Numpad7"},                  // 7, Home
    {'8', scan_up, false, 'x', 57407, 57419, "Numpad8"},                    // 8, Up
    {'9', scan_page_up, false, 'y', 57408, 57421, "Numpad9"},               // 9, Page Up
    {'.', scan_delete, false, 'n', 57409, 57426, "NumpadDecimal"},          // ., Delete
    {'/', scan_slash, true, 'o', 57410, 0, "NumpadDivide"},                 // /
    {'*', scan_keypad_multiply, false, 'j', 57411, 0, "NumpadMultiply"},    // *
    {'-', scan_keypad_minus, false, 'm', 57412, 0, "NumpadSubtract"},       // -
    {'+', scan_keypad_plus, false, 'k', 57413, 0, "NumpadAdd"},             // +
    {character_enter, scan_enter, true, 'M', 57414, 0, "NumpadEnter"},      // Enter
    {'=', scan_equals, false, 'X', 57415, 0, "NumpadEqual"},                // = of some keypads
    {',', scan_comma, false, 'l', 57416, 0, ""},                            // , of some keypads
}};

}  // namespace qv
