#pragma once
// The PC keyboard that key events describe: set-1 scan codes by name, and where each printable
// ASCII character lies on a US layout.
#include <cstdint>

namespace qv {

// Set-1 scan codes of the keys that the program and its key sources name.
enum : std::uint16_t {
  scan_escape = 1,
  scan_backspace = 14,
  scan_tab = 15,
  scan_enter = 28,
  scan_ctrl = 29,
  scan_left_shift = 42,
  scan_right_shift = 54,
  scan_keypad_multiply = 55,
  scan_alt = 56,
  scan_space = 57,
  scan_caps_lock = 58,
  scan_f1 = 59,
  scan_num_lock = 69,
  scan_scroll_lock = 70,
  scan_home = 71,
  scan_up = 72,
  scan_page_up = 73,
  scan_keypad_minus = 74,
  scan_left = 75,
  scan_keypad_5 = 76,
  scan_right = 77,
  scan_keypad_plus = 78,
  scan_end = 79,
  scan_down = 80,
  scan_page_down = 81,
  scan_insert = 82,
  scan_delete = 83,
  scan_international_backslash = 86,
  scan_f11 = 87,
  scan_f12 = 88,
};

struct UsKey {
  std::uint8_t scan_code = 0;  // 0: no key of its own
  bool shifted = false;
};

// The key that types a printable ASCII character (space included) on a US keyboard.
UsKey us_key_of(std::uint8_t character);

}  // namespace qv
