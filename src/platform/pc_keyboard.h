#pragma once
// The PC keyboard that key events describe: set-1 scan codes by name, the characters of the
// control keys, and the keys of a US layout's typewriter block, one row per key.
#include <array>
#include <cstdint>

namespace qv {

// Set-1 scan codes, named after the key of a US keyboard. The numeric keypad shares the codes
// of the cursor keys (its 7 is Home, 8 Up…) and tells them apart by the enhanced flag; its slash
// is the slash key's code, its equals the equals key's.
enum : std::uint16_t {
  scan_escape = 1,
  scan_1 = 2,
  scan_2 = 3,
  scan_3 = 4,
  scan_4 = 5,
  scan_5 = 6,
  scan_6 = 7,
  scan_7 = 8,
  scan_8 = 9,
  scan_9 = 10,
  scan_0 = 11,
  scan_minus = 12,
  scan_equals = 13,
  scan_backspace = 14,
  scan_tab = 15,
  scan_q = 16,
  scan_w = 17,
  scan_e = 18,
  scan_r = 19,
  scan_t = 20,
  scan_y = 21,
  scan_u = 22,
  scan_i = 23,
  scan_o = 24,
  scan_p = 25,
  scan_left_bracket = 26,
  scan_right_bracket = 27,
  scan_enter = 28,
  scan_ctrl = 29,
  scan_a = 30,
  scan_s = 31,
  scan_d = 32,
  scan_f = 33,
  scan_g = 34,
  scan_h = 35,
  scan_j = 36,
  scan_k = 37,
  scan_l = 38,
  scan_semicolon = 39,
  scan_quote = 40,
  scan_backquote = 41,
  scan_left_shift = 42,
  scan_backslash = 43,
  scan_z = 44,
  scan_x = 45,
  scan_c = 46,
  scan_v = 47,
  scan_b = 48,
  scan_n = 49,
  scan_m = 50,
  scan_comma = 51,
  scan_period = 52,
  scan_slash = 53,
  scan_right_shift = 54,
  scan_keypad_multiply = 55,
  scan_alt = 56,
  scan_space = 57,
  scan_caps_lock = 58,
  scan_f1 = 59,
  scan_f2 = 60,
  scan_f3 = 61,
  scan_f4 = 62,
  scan_f5 = 63,
  scan_f6 = 64,
  scan_f7 = 65,
  scan_f8 = 66,
  scan_f9 = 67,
  scan_f10 = 68,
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

// The characters that the control keys give in a key event, as on a console.
inline constexpr std::uint8_t character_backspace = 8;
inline constexpr std::uint8_t character_tab = 9;
inline constexpr std::uint8_t character_line_feed = 10;  // Ctrl+Enter: a character that ends no line
inline constexpr std::uint8_t character_enter = 13;
inline constexpr std::uint8_t character_escape = 27;

// A key of the typewriter block on a US keyboard and the two characters it types.
struct TypewriterKey {
  std::uint8_t scan_code;
  char unshifted;
  char shifted;
};

inline constexpr std::array<TypewriterKey, 47> us_typewriter_keys = {{
    {scan_1, '1', '!'},
    {scan_2, '2', '@'},
    {scan_3, '3', '#'},
    {scan_4, '4', '$'},
    {scan_5, '5', '%'},
    {scan_6, '6', '^'},
    {scan_7, '7', '&'},
    {scan_8, '8', '*'},
    {scan_9, '9', '('},
    {scan_0, '0', ')'},
    {scan_minus, '-', '_'},
    {scan_equals, '=', '+'},
    {scan_q, 'q', 'Q'},
    {scan_w, 'w', 'W'},
    {scan_e, 'e', 'E'},
    {scan_r, 'r', 'R'},
    {scan_t, 't', 'T'},
    {scan_y, 'y', 'Y'},
    {scan_u, 'u', 'U'},
    {scan_i, 'i', 'I'},
    {scan_o, 'o', 'O'},
    {scan_p, 'p', 'P'},
    {scan_left_bracket, '[', '{'},
    {scan_right_bracket, ']', '}'},
    {scan_a, 'a', 'A'},
    {scan_s, 's', 'S'},
    {scan_d, 'd', 'D'},
    {scan_f, 'f', 'F'},
    {scan_g, 'g', 'G'},
    {scan_h, 'h', 'H'},
    {scan_j, 'j', 'J'},
    {scan_k, 'k', 'K'},
    {scan_l, 'l', 'L'},
    {scan_semicolon, ';', ':'},
    {scan_quote, '\'', '"'},
    {scan_backquote, '`', '~'},
    {scan_backslash, '\\', '|'},
    {scan_z, 'z', 'Z'},
    {scan_x, 'x', 'X'},
    {scan_c, 'c', 'C'},
    {scan_v, 'v', 'V'},
    {scan_b, 'b', 'B'},
    {scan_n, 'n', 'N'},
    {scan_m, 'm', 'M'},
    {scan_comma, ',', '<'},
    {scan_period, '.', '>'},
    {scan_slash, '/', '?'},
}};

// The row of a typewriter key by its scan code; none for any other key.
const TypewriterKey* us_typewriter_key(std::uint16_t scan_code);

struct UsKey {
  std::uint8_t scan_code = 0;  // 0: no key of its own
  bool shifted = false;
};

// The key that types a printable ASCII character (space included) on a US keyboard.
UsKey us_key_of(std::uint8_t character);

}  // namespace qv
