#include "platform/web/page_keys.h"

#include <array>

#include "platform/key_tables.h"
#include "platform/pc_keyboard.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

struct CodeScan {
  std::string_view code;
  std::uint16_t scan_code;
  bool enhanced;  // a key of its own beside the typewriter block, as a console flags it
};

// The keys that type a US character are found through the US layout, the keypad's through the
// keypad's table; these are the rest.
constexpr std::array<CodeScan, 37> named_codes = {{
    {"Escape", scan_escape, false},
    {"Backspace", scan_backspace, false},
    {"Tab", scan_tab, false},
    {"Enter", scan_enter, false},
    {"ControlLeft", scan_ctrl, false},
    {"ControlRight", scan_ctrl, true},
    {"ShiftLeft", scan_left_shift, false},
    {"ShiftRight", scan_right_shift, false},
    {"AltLeft", scan_alt, false},
    {"AltRight", scan_alt, true},
    {"CapsLock", scan_caps_lock, false},
    {"NumLock", scan_num_lock, true},
    {"ScrollLock", scan_scroll_lock, false},
    {"Space", scan_space, false},
    {"IntlBackslash", scan_international_backslash, false},
    {"F1", scan_f1, false},
    {"F2", scan_f2, false},
    {"F3", scan_f3, false},
    {"F4", scan_f4, false},
    {"F5", scan_f5, false},
    {"F6", scan_f6, false},
    {"F7", scan_f7, false},
    {"F8", scan_f8, false},
    {"F9", scan_f9, false},
    {"F10", scan_f10, false},
    {"F11", scan_f11, false},
    {"F12", scan_f12, false},
    {"Home", scan_home, true},
    {"ArrowUp", scan_up, true},
    {"PageUp", scan_page_up, true},
    {"ArrowLeft", scan_left, true},
    {"ArrowRight", scan_right, true},
    {"End", scan_end, true},
    {"ArrowDown", scan_down, true},
    {"PageDown", scan_page_down, true},
    {"Insert", scan_insert, true},
    {"Delete", scan_delete, true},
}};

struct CodeCharacter {
  std::string_view code;
  char character;  // what the key types on a US keyboard without Shift
};

constexpr std::array<CodeCharacter, 11> punctuation_codes = {{
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Backslash", '\\'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
}};

// The character a US keyboard's key types without Shift, for the codes of the typewriter block.
char us_character_of(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
  const CodeCharacter* punctuation = find_row(punctuation_codes, &CodeCharacter::code, code);
  return punctuation != nullptr ? punctuation->character : '\0';
}

// The scan code and enhanced flag of a key that types no US character of its own; none for others.
std::optional<CodeScan> named_code(std::string_view code) {
  if (code.empty()) return std::nullopt;
  if (const CodeScan* named = find_row(named_codes, &CodeScan::code, code)) return *named;
  if (const KeypadKey* keypad = find_row(keypad_keys, &KeypadKey::page_code, code)) {
    return CodeScan{code, keypad->scan_code, keypad->enhanced};
  }
  return std::nullopt;
}

// Ctrl with a key of the typewriter block: letters give 1-26 and the bracket keys 27-29, as on
// a console; other keys give no character.
std::uint8_t control_character(char32_t typed) {
  if (typed >= 'a' && typed <= 'z') return static_cast<std::uint8_t>(typed - 'a' + 1);
  if (typed >= 'A' && typed <= 'Z') return static_cast<std::uint8_t>(typed - 'A' + 1);
  switch (typed) {
    case '[': case '{': return character_escape;
    case '\\': case '|': return 28;
    case ']': case '}': return 29;
    case ' ': return ' ';
    default: return 0;
  }
}

std::uint32_t console_modifiers(std::uint32_t page_modifiers) {
  std::uint32_t modifiers = 0;
  if (page_modifiers & page_shift) modifiers |= modifier_shift;
  if (page_modifiers & page_ctrl) modifiers |= modifier_left_ctrl;
  if (page_modifiers & page_alt) modifiers |= modifier_left_alt;
  // A console reports AltGr as right Alt with Ctrl.
  if (page_modifiers & page_alt_graph) modifiers |= modifier_right_alt | modifier_left_ctrl;
  if (page_modifiers & page_caps_lock) modifiers |= modifier_caps_lock;
  if (page_modifiers & page_num_lock) modifiers |= modifier_num_lock;
  return modifiers;
}

// The keys whose KeyboardEvent.key names a character of their own.
struct NamedCharacterKey {
  std::string_view key;
  std::uint8_t character;
  std::uint16_t scan_code;
};

constexpr std::array<NamedCharacterKey, 4> named_character_keys = {{
    {"Enter", character_enter, scan_enter},
    {"Backspace", character_backspace, scan_backspace},
    {"Tab", character_tab, scan_tab},
    {"Escape", character_escape, scan_escape},
}};

// The character of a key whose `key` names it ("Enter", "F1", "Shift"…); 0 for most.
std::uint8_t named_key_character(std::string_view key, std::uint32_t page_modifiers) {
  const NamedCharacterKey* named = find_row(named_character_keys, &NamedCharacterKey::key, key);
  if (named == nullptr) return 0;
  const bool ctrl = (page_modifiers & page_ctrl) != 0;
  return named->character == character_enter && ctrl ? character_line_feed : named->character;
}

// Text typed without a key: its character and the US key that types it.
std::optional<InputRecord> typed_text_press(std::string_view key, std::uint32_t page_modifiers) {
  InputRecord record;
  record.key.modifiers = console_modifiers(page_modifiers);
  const NamedCharacterKey* named = find_row(named_character_keys, &NamedCharacterKey::key, key);
  if (named != nullptr && named->character != character_escape) {
    record.key.character = named->character;
    record.key.scan_code = named->scan_code;
    return record;
  }
  const std::optional<char32_t> typed = decode_utf8(key);
  if (!typed) return std::nullopt;
  const std::optional<std::uint8_t> byte = cp850_byte(*typed);
  // Control characters, their glyphs and characters outside the code page type nothing.
  if (!byte || *byte < 0x20 || *typed == 0x7F) return std::nullopt;
  record.key.character = *byte;
  if (*typed < 0x80) {
    const UsKey us_key = us_key_of(*byte);
    record.key.scan_code = us_key.scan_code;
    if (us_key.shifted) record.key.modifiers |= modifier_shift;
  }
  return record;
}

}  // namespace

std::uint16_t scan_code_of(std::string_view code) {
  if (const std::optional<CodeScan> named = named_code(code)) return named->scan_code;
  if (const char character = us_character_of(code)) return us_key_of(static_cast<std::uint8_t>(character)).scan_code;
  return 0;
}

std::optional<InputRecord> page_key_press(std::string_view code, std::string_view key, std::uint32_t page_modifiers) {
  if (code.empty()) return typed_text_press(key, page_modifiers);
  // Dead keys and input methods deliver their text later, without a key.
  if (key == "Dead" || key == "Process" || key == "Unidentified" || key == "Compose") return std::nullopt;
  InputRecord record;
  record.key.scan_code = scan_code_of(code);
  record.key.modifiers = console_modifiers(page_modifiers);
  if (const std::optional<CodeScan> named = named_code(code); named && named->enhanced) {
    record.key.modifiers |= modifier_enhanced_key;
  }
  if (const std::optional<char32_t> typed = decode_utf8(key)) {
    const bool ctrl_alone = (page_modifiers & (page_ctrl | page_alt | page_alt_graph)) == page_ctrl;
    if (ctrl_alone) {
      record.key.character = control_character(*typed);
    } else if (const std::optional<std::uint8_t> byte = cp850_byte(*typed); byte && *byte >= 0x20) {
      record.key.character = *byte;
    }
  } else {
    record.key.character = named_key_character(key, page_modifiers);
  }
  if (record.key.scan_code == 0 && record.key.character == 0) return std::nullopt;
  return record;
}

}  // namespace qv
