#include "platform/terminal/terminal_keys.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/code_page_850.h"
#include "platform/pc_keyboard.h"

namespace qv {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::size_t longest_parameters = 64;

// The character the key of an unshifted ASCII character gives with Shift.
std::uint8_t shifted_character(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') return static_cast<std::uint8_t>(character - 'a' + 'A');
  for (int other = 33; other < 127; ++other) {
    const UsKey key = us_key_of(static_cast<std::uint8_t>(other));
    if (key.shifted && key.scan_code == us_key_of(character).scan_code && !us_key_of(character).shifted) {
      return static_cast<std::uint8_t>(other);
    }
  }
  return character;
}

void emit(std::vector<InputRecord>& keys, std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers) {
  InputRecord record = key_press(character, scan_code, modifiers);
  keys.push_back(record);
  record.key.key_down = false;
  keys.push_back(record);
}

void emit_escape(std::vector<InputRecord>& keys, std::uint32_t modifiers = 0) { emit(keys, esc, scan_escape, modifiers); }

// A printable ASCII character as typed on a US keyboard.
void emit_ascii(std::vector<InputRecord>& keys, std::uint8_t character, std::uint32_t modifiers) {
  const UsKey key = us_key_of(character);
  emit(keys, character, key.scan_code, modifiers | (key.shifted ? std::uint32_t{modifier_shift} : 0u));
}

// A byte below 128 outside any sequence: a control key or a printable character.
void emit_byte_key(std::vector<InputRecord>& keys, std::uint8_t byte, std::uint32_t modifiers) {
  switch (byte) {
    case '\r':
    case '\n': return emit(keys, '\r', scan_enter, modifiers);
    case '\t': return emit(keys, '\t', scan_tab, modifiers);
    case 0x08:
    case 0x7F: return emit(keys, 0x08, scan_backspace, modifiers);
    case 0x00: return emit(keys, ' ', scan_space, modifiers | modifier_left_ctrl);
    case 0x1C: return emit(keys, byte, 43, modifiers | modifier_left_ctrl);
    case 0x1D: return emit(keys, byte, 27, modifiers | modifier_left_ctrl);
    case 0x1E: return emit(keys, byte, 7, modifiers | modifier_left_ctrl | modifier_shift);
    case 0x1F: return emit(keys, byte, 12, modifiers | modifier_left_ctrl);
    default: break;
  }
  if (byte < 0x20) {
    const UsKey letter = us_key_of(static_cast<std::uint8_t>('a' + byte - 1));
    return emit(keys, byte, letter.scan_code, modifiers | modifier_left_ctrl);
  }
  emit_ascii(keys, byte, modifiers);
}

// The modifier parameter of a sequence: 1 + Shift 1, Alt 2, Ctrl 4, (Super 8, Hyper 16, Meta 32,)
// Caps Lock 64, Num Lock 128.
std::uint32_t modifiers_from(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  std::uint32_t modifiers = 0;
  if (bits & 1) modifiers |= modifier_shift;
  if (bits & 2) modifiers |= modifier_left_alt;
  if (bits & 4) modifiers |= modifier_left_ctrl;
  if (bits & 64) modifiers |= modifier_caps_lock;
  if (bits & 128) modifiers |= modifier_num_lock;
  return modifiers;
}

struct Parameters {
  std::array<int, 4> values{};  // the first sub-parameter of each; 0 when empty
  int count = 0;
  int value(int index, int fallback) const { return index < count && values[index] > 0 ? values[index] : fallback; }
};

Parameters parse_parameters(std::string_view text) {
  Parameters parameters;
  std::size_t start = 0;
  while (parameters.count < static_cast<int>(parameters.values.size())) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    const std::string_view first = field.substr(0, field.find(':'));
    int value = 0;
    const auto [rest, error] = std::from_chars(first.data(), first.data() + first.size(), value);
    if (error != std::errc() || rest != first.data() + first.size()) value = first.empty() ? 0 : -1;
    parameters.values[static_cast<std::size_t>(parameters.count++)] = value;
    if (end >= text.size()) break;
    start = end + 1;
  }
  return parameters;
}

// Keys of the form CSI number ~.
std::uint16_t tilde_key_scan(int number) {
  switch (number) {
    case 1: case 7: return scan_home;
    case 2: return scan_insert;
    case 3: return scan_delete;
    case 4: case 8: return scan_end;
    case 5: return scan_page_up;
    case 6: return scan_page_down;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint16_t>(scan_f1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint16_t>(scan_f1 + 5 + number - 17);
    case 23: return scan_f11;
    case 24: return scan_f12;
    default: return 0;
  }
}

// Keys whose sequence ends in a letter (CSI or SS3): arrows, Home, End, keypad 5, F1-F4.
std::uint16_t letter_key_scan(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return scan_up;
    case 'B': return scan_down;
    case 'C': return scan_right;
    case 'D': return scan_left;
    case 'H': return scan_home;
    case 'F': return scan_end;
    case 'E': return scan_keypad_5;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<std::uint16_t>(scan_f1 + final_byte - 'P');
    default: return 0;
  }
}

// rxvt's modified arrows: CSI a … d with Shift, SS3 a … d with Ctrl.
std::uint16_t rxvt_arrow_scan(std::uint8_t final_byte) {
  return final_byte >= 'a' && final_byte <= 'd' ? letter_key_scan(static_cast<std::uint8_t>(final_byte - 'a' + 'A')) : 0;
}

// The bytes after Esc that open a string sequence: OSC, DCS, APC, PM and SOS.
bool opens_string(std::uint8_t byte) { return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X'; }

// Keys of the dedicated cursor block carry the enhanced flag, as on a console.
std::uint32_t enhanced_flag(std::uint16_t scan_code) {
  const bool cursor_block = scan_code >= scan_home && scan_code <= scan_delete && scan_code != scan_keypad_5;
  return cursor_block ? std::uint32_t{modifier_enhanced_key} : 0u;
}

void emit_extended(std::vector<InputRecord>& keys, std::uint16_t scan_code, std::uint32_t modifiers) {
  emit(keys, 0, scan_code, modifiers | enhanced_flag(scan_code));
}

// The progressive keyboard protocol's private-use key numbers for the keypad.
constexpr int keypad_first = 57399;  // KP_0 … KP_9, then . / * - + Enter = ,
constexpr int keypad_last = 57427;   // … KP_LEFT … KP_BEGIN

void emit_keypad(std::vector<InputRecord>& keys, int number, std::uint32_t modifiers) {
  constexpr std::uint8_t digit_scans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  const bool ctrl = (modifiers & modifier_left_ctrl) != 0;
  const int index = number - keypad_first;
  if (index < 10) return emit(keys, static_cast<std::uint8_t>('0' + index), digit_scans[index], modifiers);
  switch (number) {
    case 57409: return emit(keys, '.', scan_delete, modifiers);
    case 57410: return emit(keys, '/', 53, modifiers | modifier_enhanced_key);
    case 57411: return emit(keys, '*', 55, modifiers);
    case 57412: return emit(keys, '-', 74, modifiers);
    case 57413: return emit(keys, '+', 78, modifiers);
    case 57414: return emit(keys, ctrl ? '\n' : '\r', scan_enter, modifiers | modifier_enhanced_key);
    case 57415: return emit(keys, '=', 13, modifiers);
    case 57416: return emit(keys, ',', 51, modifiers);
    default: break;
  }
  constexpr std::uint16_t moves[] = {scan_left, scan_right, scan_up,     scan_down,   scan_page_up, scan_page_down,
                                     scan_home, scan_end,   scan_insert, scan_delete, scan_keypad_5};
  emit(keys, 0, moves[number - 57417], modifiers);
}

// The application keypad's SS3 finals as the keyboard protocol's keypad numbers; 0 for others.
int application_keypad_key(std::uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return keypad_first + final_byte - 'p';
  switch (final_byte) {
    case 'n': return 57409;  // .
    case 'o': return 57410;  // /
    case 'j': return 57411;  // *
    case 'm': return 57412;  // -
    case 'k': return 57413;  // +
    case 'M': return 57414;  // Enter
    case 'X': return 57415;  // =
    case 'l': return 57416;  // ,
    default: return 0;
  }
}

// CSI number ; modifiers u, the progressive keyboard protocol's form of a key.
void emit_numbered_key(std::vector<InputRecord>& keys, int number, std::uint32_t modifiers) {
  const bool ctrl = (modifiers & modifier_left_ctrl) != 0;
  if (number == esc || (ctrl && number == '[')) return emit_escape(keys, modifiers);
  // Ctrl+Enter gives 10 on a console, a character the line editor ignores.
  if (ctrl && number == '\r') return emit(keys, '\n', scan_enter, modifiers);
  if (number == '\r' || number == '\t' || number == 0x7F || number == 0x08) {
    return emit_byte_key(keys, static_cast<std::uint8_t>(number), modifiers);
  }
  if (number >= keypad_first && number <= keypad_last) return emit_keypad(keys, number, modifiers);
  if (number >= 0x20 && number < 0x7F) {
    auto character = static_cast<std::uint8_t>(number);
    if (ctrl && character >= 'a' && character <= 'z') {
      return emit(keys, static_cast<std::uint8_t>(character & 0x1F), us_key_of(character).scan_code, modifiers);
    }
    if (ctrl && (character == '\\' || character == ']')) return emit_byte_key(keys, character & 0x1F, modifiers);
    if (modifiers & modifier_shift) character = shifted_character(character);
    return emit(keys, character, us_key_of(character).scan_code, modifiers);
  }
  if (number >= 0x80 && (number < 0xE000 || number > 0xF8FF)) {
    const auto byte = cp850_byte(static_cast<char32_t>(number));
    if (byte && *byte >= 0x20) emit(keys, *byte, 0, modifiers);
  }
  // Anything else (function keys beyond F12, media and lone modifier keys) gives no console key.
}

// CSI number ; modifiers ~: the editing keys and function keys, or a key in the modifyOtherKeys form.
void emit_tilde_key(std::vector<InputRecord>& keys, const Parameters& parameters, std::uint32_t modifiers) {
  const int first = parameters.value(0, 1);
  if (first == 27 && parameters.count >= 3) return emit_numbered_key(keys, parameters.value(2, 0), modifiers);
  if (const std::uint16_t scan_code = tilde_key_scan(first)) emit_extended(keys, scan_code, modifiers);
}

}  // namespace

InputRecord key_press(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers) {
  InputRecord record;
  record.key.character = character;
  record.key.scan_code = scan_code;
  record.key.modifiers = modifiers;
  return record;
}

void TerminalKeyDecoder::feed(std::string_view bytes, std::vector<InputRecord>& keys) {
  for (const char byte : bytes) take(static_cast<std::uint8_t>(byte), keys);
}

int TerminalKeyDecoder::quiet_time_ms() const {
  if (pasting_) return paste_quiet_time_ms;
  return state_ == State::ground ? -1 : escape_quiet_time_ms;
}

void TerminalKeyDecoder::expire(std::vector<InputRecord>& keys) {
  if (pasting_) {
    // The paste's end marker never came: what arrived stays typed, the rest is dropped.
    pasting_ = false;
  } else if (state_ == State::escape || state_ == State::string_escape) {
    emit_escape(keys);
  } else if (state_ == State::escape_escape) {
    emit_escape(keys);
    emit_escape(keys);
  } else if ((state_ == State::csi || state_ == State::ss3) && parameters_.empty() && !has_intermediate_) {
    // Alt with [ or O: the same bytes as a sequence's start, recognised by the silence after them.
    if (alt_prefixed_) emit_escape(keys);
    emit_ascii(keys, state_ == State::csi ? '[' : 'O', modifier_left_alt);
  } else if (state_ == State::string && string_length_ == 0) {
    // Alt with ], P, _, ^ or X, likewise told from a string's start by the silence after it.
    emit_byte_key(keys, string_opener_, modifier_left_alt);
  }
  // Anything else cut off by the silence (a sequence, a string, a mouse report) is dropped.
  state_ = State::ground;
}

bool TerminalKeyDecoder::take_keyboard_protocol_reply() {
  const bool reply = protocol_reply_;
  protocol_reply_ = false;
  return reply;
}

void TerminalKeyDecoder::take(std::uint8_t byte, std::vector<InputRecord>& keys) {
  switch (state_) {
    case State::ground: return take_ground(byte, keys);
    case State::escape: return take_escaped(byte, keys);
    case State::escape_escape: return take_escape_escape(byte, keys);
    case State::csi:
    case State::ss3: return take_sequence_byte(byte, keys);
    case State::linux_function:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E' && !pasting_) {
        emit_extended(keys, static_cast<std::uint16_t>(scan_f1 + byte - 'A'), alt_prefixed_ ? modifier_left_alt : 0u);
      }
      return;
    case State::string: return take_string(byte);
    case State::string_escape: return take_string_escape(byte, keys);
    case State::mouse: return take_mouse(byte, keys);
    case State::utf8: return take_utf8(byte, keys);
  }
}

void TerminalKeyDecoder::take_ground(std::uint8_t byte, std::vector<InputRecord>& keys) {
  const bool after_cr = paste_after_cr_;
  paste_after_cr_ = false;
  if (byte == esc) {
    state_ = State::escape;
  } else if (byte >= 0x80) {
    start_utf8(byte, false);
  } else if (pasting_) {
    take_pasted(byte, after_cr, keys);
  } else {
    emit_byte_key(keys, byte, 0);
  }
}

void TerminalKeyDecoder::take_escaped(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte == '[') return start_sequence(State::csi);
  if (byte == 'O' && !pasting_) return start_sequence(State::ss3);
  if (opens_string(byte)) {
    state_ = State::string;
    string_opener_ = byte;
    string_length_ = 0;
    return;
  }
  if (byte == esc) {
    // Esc Esc: inside a paste the first is dropped; elsewhere it may be the Alt prefix of a key
    // sequence (Esc Esc [ A is Alt+Up), which the next byte tells.
    if (!pasting_) state_ = State::escape_escape;
    return;
  }
  state_ = State::ground;
  if (pasting_) return take_ground(byte, keys);  // a stray Esc inside pasted text is dropped
  if (byte >= 0x80) return start_utf8(byte, true);
  emit_byte_key(keys, byte, modifier_left_alt);
}

void TerminalKeyDecoder::take_escape_escape(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte == '[' || byte == 'O') {
    start_sequence(byte == '[' ? State::csi : State::ss3);
    alt_prefixed_ = true;
    return;
  }
  // Anything else: the first Esc is the Esc key, the second is read as usual.
  emit_escape(keys);
  state_ = State::escape;
  take_escaped(byte, keys);
}

void TerminalKeyDecoder::take_string(std::uint8_t byte) {
  if (byte == esc) {
    state_ = State::string_escape;
  } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
    state_ = State::ground;  // BEL ends the string; CAN and SUB cancel it
  } else if (++string_length_ >= longest_string_sequence) {
    state_ = State::ground;  // so endless junk cannot swallow the keys after it
  }
}

void TerminalKeyDecoder::take_string_escape(std::uint8_t byte, std::vector<InputRecord>& keys) {
  state_ = State::ground;
  if (byte == '\\') return;  // ST, the string's end
  // Any other Esc ends the string too and starts a sequence of its own; a second Esc starts it
  // afresh rather than counting as an Alt prefix.
  state_ = State::escape;
  if (byte != esc) take_escaped(byte, keys);
}

void TerminalKeyDecoder::take_mouse(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte < 0x20) {
    // The three bytes of an X10 report are all 32 or more: a control byte is read afresh.
    state_ = State::ground;
    return take_ground(byte, keys);
  }
  if (--mouse_bytes_missing_ == 0) state_ = State::ground;
}

void TerminalKeyDecoder::start_sequence(State state) {
  state_ = state;
  parameters_.clear();
  has_intermediate_ = false;
  too_long_ = false;
  alt_prefixed_ = false;
}

void TerminalKeyDecoder::take_sequence_byte(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte == '$' && state_ == State::csi && !has_intermediate_ && !parameters_.empty() &&
      parameters_.find_first_not_of("0123456789") == std::string::npos) {
    // rxvt's Shift form of an editing key (CSI 2 $), which would otherwise read as an intermediate.
    state_ = State::ground;
    return finish_csi(byte, keys);
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    if (parameters_.size() < longest_parameters) parameters_.push_back(static_cast<char>(byte));
    else too_long_ = true;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    has_intermediate_ = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    const State finished = state_;
    state_ = State::ground;
    if (finished == State::csi) finish_csi(byte, keys);
    else finish_ss3(byte, keys);
  } else {
    // A byte that cannot belong to the sequence: the sequence is dropped and the byte is read afresh.
    state_ = State::ground;
    take_ground(byte, keys);
  }
}

void TerminalKeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<InputRecord>& keys) {
  if (too_long_ || has_intermediate_) return;
  if (final_byte == 'M' && parameters_.empty()) {
    // An X10 mouse report: three raw bytes follow, no key among them.
    state_ = State::mouse;
    mouse_bytes_missing_ = 3;
    return;
  }
  const bool private_form = !parameters_.empty() && (parameters_[0] < '0' || parameters_[0] > ';');
  if (private_form) {
    if (parameters_[0] == '?' && final_byte == 'u') protocol_reply_ = true;
    return;  // replies to queries (and mouse reports) are no keys
  }
  const Parameters parameters = parse_parameters(parameters_);
  const int first = parameters.value(0, 1);
  if (pasting_) {
    if (final_byte == '~' && first == 201) pasting_ = false;
    return;  // sequences inside pasted text are dropped
  }
  const std::uint32_t modifiers =
      modifiers_from(parameters.value(1, 1)) | (alt_prefixed_ ? std::uint32_t{modifier_left_alt} : 0u);
  switch (final_byte) {
    case '~':
      if (first == 200) {
        pasting_ = true;
        paste_after_cr_ = false;
        return;
      }
      return emit_tilde_key(keys, parameters, modifiers);
    // rxvt's modified editing and function keys: CSI 2 $, CSI 2 ^, CSI 2 @.
    case '$': return emit_tilde_key(keys, parameters, modifiers | modifier_shift);
    case '^': return emit_tilde_key(keys, parameters, modifiers | modifier_left_ctrl);
    case '@': return emit_tilde_key(keys, parameters, modifiers | modifier_left_ctrl | modifier_shift);
    case 'u': return emit_numbered_key(keys, first, modifiers);
    case 'Z': return emit(keys, '\t', scan_tab, modifiers | modifier_shift);
    case '[':
      if (parameters_.empty()) state_ = State::linux_function;  // CSI [ A … E: F1-F5 of the Linux console
      return;
    default: break;
  }
  if (parameters_.empty()) {
    if (const std::uint16_t scan_code = rxvt_arrow_scan(final_byte)) {
      return emit_extended(keys, scan_code, modifiers | modifier_shift);
    }
  }
  // Letter keys carry 1 (or nothing) first: CSI 12;40R is a cursor position report, not F3.
  if (first != 1) return;
  if (const std::uint16_t scan_code = letter_key_scan(final_byte)) emit_extended(keys, scan_code, modifiers);
}

void TerminalKeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<InputRecord>& keys) {
  if (too_long_ || has_intermediate_) return;
  const Parameters parameters = parse_parameters(parameters_);
  const std::uint32_t modifiers = modifiers_from(parameters.value(parameters.count - 1, 1)) |
                                  (alt_prefixed_ ? std::uint32_t{modifier_left_alt} : 0u);
  if (const std::uint16_t scan_code = letter_key_scan(final_byte)) return emit_extended(keys, scan_code, modifiers);
  if (const std::uint16_t scan_code = rxvt_arrow_scan(final_byte)) {
    return emit_extended(keys, scan_code, modifiers | modifier_left_ctrl);
  }
  if (const int keypad_key = application_keypad_key(final_byte)) emit_keypad(keys, keypad_key, modifiers);
}

void TerminalKeyDecoder::start_utf8(std::uint8_t byte, bool alt) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_missing_ = 1;
    code_point_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_missing_ = 2;
    code_point_ = byte & 0x0Fu;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_missing_ = 3;
    code_point_ = byte & 0x07u;
  } else {
    state_ = State::ground;  // a continuation byte or an invalid lead byte on its own is dropped
    return;
  }
  utf8_length_ = utf8_missing_ + 1;
  utf8_alt_ = alt;
  state_ = State::utf8;
}

void TerminalKeyDecoder::take_utf8(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte < 0x80 || byte > 0xBF) {
    state_ = State::ground;  // a cut-off character is dropped
    return take_ground(byte, keys);
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
  if (--utf8_missing_ > 0) return;
  state_ = State::ground;
  const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point_ < shortest[utf8_length_] || code_point_ > 0x10FFFF) return;  // overlong or out of range
  const auto byte_of_page = cp850_byte(code_point_);
  // Characters outside the code page, and the glyphs of control bytes, give no key.
  if (!byte_of_page || *byte_of_page < 0x20) return;
  emit(keys, *byte_of_page, 0, utf8_alt_ && !pasting_ ? std::uint32_t{modifier_left_alt} : 0u);
}

void TerminalKeyDecoder::take_pasted(std::uint8_t byte, bool after_cr, std::vector<InputRecord>& keys) {
  paste_after_cr_ = byte == '\r';
  if (byte == '\r' || (byte == '\n' && !after_cr)) return emit(keys, '\r', scan_enter, 0);
  if (byte >= 0x20 && byte < 0x7F) emit_ascii(keys, byte, 0);
  // Other control bytes inside pasted text are dropped.
}

}  // namespace qv
