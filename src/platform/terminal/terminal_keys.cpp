#include "platform/terminal/terminal_keys.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/key_tables.h"
#include "platform/pc_keyboard.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

// The byte that opens every sequence, and alone is the Esc key.
constexpr std::uint8_t esc = character_escape;
// CAN and SUB cancel a sequence (ECMA-48); BEL ends a string sequence, as xterm has it.
constexpr std::uint8_t cancel = 0x18;
constexpr std::uint8_t substitute = 0x1A;
constexpr std::uint8_t bell = 0x07;
constexpr std::size_t longest_parameters = 64;
// xterm's modifyOtherKeys form of a key: CSI 27 ; modifiers ; key ~.
constexpr int modify_other_keys_form = 27;
// Bracketed paste's markers around pasted text: CSI 200 ~ and CSI 201 ~.
constexpr int paste_start_form = 200;
constexpr int paste_end_form = 201;

// The character the key of an unshifted ASCII character gives with Shift.
std::uint8_t shifted_character(std::uint8_t character) {
  const auto typed = static_cast<char>(character);
  const TypewriterKey* key = find_row(us_typewriter_keys, &TypewriterKey::unshifted, typed);
  return key != nullptr ? static_cast<std::uint8_t>(key->shifted) : character;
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

// A control byte outside any sequence and the key that sends it.
struct ControlByteKey {
  std::uint8_t form;
  std::uint8_t character;
  std::uint16_t scan_code;
  std::uint32_t modifiers;
};

// Ctrl with a letter (bytes 1-26) follows the US layout; these are the rest.
constexpr std::array<ControlByteKey, 10> control_byte_keys = {{
    {'\r', character_enter, scan_enter, 0},                                  // Enter
    {'\n', character_enter, scan_enter, 0},                                  // Enter, as a raw line feed
    {'\t', character_tab, scan_tab, 0},                                      // Tab
    {'\b', character_backspace, scan_backspace, 0},                          // Backspace as Ctrl+H
    {0x7F, character_backspace, scan_backspace, 0},                          // Backspace as DEL
    {0x00, ' ', scan_space, modifier_left_ctrl},                              // Ctrl+Space
    {0x1C, 0x1C, scan_backslash, modifier_left_ctrl},                         // Ctrl+\ (backslash)
    {0x1D, 0x1D, scan_right_bracket, modifier_left_ctrl},                     // Ctrl+]
    {0x1E, 0x1E, scan_6, modifier_left_ctrl | modifier_shift},                // Ctrl+^
    {0x1F, 0x1F, scan_minus, modifier_left_ctrl},                             // Ctrl+_
}};

// A key that a sequence tells by one number or final byte, its form.
struct SequenceKey {
  int form;
  std::uint16_t scan_code;
  bool enhanced;  // the keys of the dedicated cursor block carry the flag, as on a console
};

// CSI number ~ (and rxvt's CSI number $, ^, @ with Shift, Ctrl, both).
constexpr std::array<SequenceKey, 20> tilde_keys = {{
    {1, scan_home, true},        // Home
    {2, scan_insert, true},      // Insert
    {3, scan_delete, true},      // Delete
    {4, scan_end, true},         // End
    {5, scan_page_up, true},     // Page Up
    {6, scan_page_down, true},   // Page Down
    {7, scan_home, true},        // Home, as rxvt sends it
    {8, scan_end, true},         // End, as rxvt sends it
    {11, scan_f1, false},        // F1
    {12, scan_f2, false},        // F2
    {13, scan_f3, false},        // F3
    {14, scan_f4, false},        // F4
    {15, scan_f5, false},        // F5
    {17, scan_f6, false},        // F6
    {18, scan_f7, false},        // F7
    {19, scan_f8, false},        // F8
    {20, scan_f9, false},        // F9
    {21, scan_f10, false},       // F10
    {23, scan_f11, false},       // F11
    {24, scan_f12, false},       // F12
}};

// rxvt's modified editing and function keys: the final byte in place of ~ adds modifiers
// (CSI 2 $ is Shift+Insert, CSI 2 ^ Ctrl+Insert, CSI 2 @ Ctrl+Shift+Insert).
struct ModifiedTildeForm {
  std::uint8_t final_byte;
  std::uint32_t modifiers;
};

constexpr std::array<ModifiedTildeForm, 3> rxvt_modified_tilde_forms = {{
    {'$', modifier_shift},
    {'^', modifier_left_ctrl},
    {'@', modifier_left_ctrl | modifier_shift},
}};

// A key that a CSI sequence's final byte alone tells, with the modifiers it carries.
struct FinalByteKey {
  std::uint8_t final_byte;
  std::uint8_t character;
  std::uint16_t scan_code;
  std::uint32_t modifiers;
};

constexpr std::array<FinalByteKey, 1> final_byte_keys = {{
    {'Z', character_tab, scan_tab, modifier_shift},  // Shift+Tab (back tab)
}};

// CSI or SS3 and a letter, with 1 (or nothing) for a first parameter.
constexpr std::array<SequenceKey, 11> letter_keys = {{
    {'A', scan_up, true},        // Up
    {'B', scan_down, true},      // Down
    {'C', scan_right, true},     // Right
    {'D', scan_left, true},      // Left
    {'H', scan_home, true},      // Home
    {'F', scan_end, true},       // End
    {'E', scan_keypad_5, false}, // the keypad's 5 with Num Lock off
    {'P', scan_f1, false},       // F1
    {'Q', scan_f2, false},       // F2
    {'R', scan_f3, false},       // F3
    {'S', scan_f4, false},       // F4
}};

// rxvt's modified arrows: CSI and a small letter with Shift, SS3 and a small letter with Ctrl.
constexpr std::array<SequenceKey, 4> rxvt_arrow_keys = {{
    {'a', scan_up, true},        // Up
    {'b', scan_down, true},      // Down
    {'c', scan_right, true},     // Right
    {'d', scan_left, true},      // Left
}};

// The Linux console's CSI [ and a letter.
constexpr std::array<SequenceKey, 5> linux_function_keys = {{
    {'A', scan_f1, false},       // F1
    {'B', scan_f2, false},       // F2
    {'C', scan_f3, false},       // F3
    {'D', scan_f4, false},       // F4
    {'E', scan_f5, false},       // F5
}};

// A byte below 128 outside any sequence: a control key or a printable character.
void emit_byte_key(std::vector<InputRecord>& keys, std::uint8_t byte, std::uint32_t modifiers) {
  if (const ControlByteKey* key = find_row(control_byte_keys, &ControlByteKey::form, byte)) {
    return emit(keys, key->character, key->scan_code, modifiers | key->modifiers);
  }
  if (byte < 0x20) {
    const UsKey letter = us_key_of(static_cast<std::uint8_t>('a' + byte - 1));
    return emit(keys, byte, letter.scan_code, modifiers | modifier_left_ctrl);
  }
  emit_ascii(keys, byte, modifiers);
}

// The bits of a sequence's modifier parameter, which is 1 + their sum; Super 8, Hyper 16 and
// Meta 32 have no console flag.
struct ModifierBit {
  int bit;
  std::uint32_t modifier;
};

constexpr std::array<ModifierBit, 5> modifier_bits = {{
    {1, modifier_shift},
    {2, modifier_left_alt},
    {4, modifier_left_ctrl},
    {64, modifier_caps_lock},
    {128, modifier_num_lock},
}};

std::uint32_t modifiers_from(int parameter) {
  std::uint32_t modifiers = 0;
  if (parameter < 2) return modifiers;
  for (const ModifierBit& bit : modifier_bits) {
    if ((parameter - 1) & bit.bit) modifiers |= bit.modifier;
  }
  return modifiers;
}

struct Parameters {
  std::array<int, 4> values{};  // the first sub-parameter of each; 0 when empty
  int count = 0;
  // The keyboard protocol's event type, after a colon in the modifier parameter: 1 press,
  // 2 repeat, 3 release.
  int event = 1;
  // A number too large for an int: the sequence means nothing the decoder knows.
  bool overflowed = false;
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
    if (error == std::errc::result_out_of_range) parameters.overflowed = true;
    if (error != std::errc() || rest != first.data() + first.size()) value = first.empty() ? 0 : -1;
    parameters.values[static_cast<std::size_t>(parameters.count++)] = value;
    if (parameters.count == 2 && first.size() < field.size()) {
      const std::string_view event = field.substr(first.size() + 1);
      const std::string_view digits = event.substr(0, event.find(':'));
      int type = 0;
      const auto [end_of_type, type_error] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
      if (type_error == std::errc::result_out_of_range) parameters.overflowed = true;
      parameters.event = type_error == std::errc() && end_of_type == digits.data() + digits.size() ? type : -1;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return parameters;
}

// The bytes after Esc that open a string sequence: OSC, DCS, APC, PM and SOS.
bool opens_string(std::uint8_t byte) { return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X'; }

void emit_sequence_key(std::vector<InputRecord>& keys, const SequenceKey& key, std::uint32_t modifiers) {
  emit(keys, 0, key.scan_code, modifiers | (key.enhanced ? std::uint32_t{modifier_enhanced_key} : 0u));
}

// A keypad key typing its character.
void emit_keypad_key(std::vector<InputRecord>& keys, const KeypadKey& key, std::uint32_t modifiers) {
  const bool ctrl = (modifiers & modifier_left_ctrl) != 0;
  // Ctrl+Enter gives 10, as the main Enter key does.
  const std::uint8_t character = key.character == character_enter && ctrl ? character_line_feed : key.character;
  emit(keys, character, key.scan_code,
       modifiers | (key.enhanced ? std::uint32_t{modifier_enhanced_key} : 0u));
}

// The keyboard protocol's number of a keypad key: its character, or with Num Lock off a cursor
// key without one. False for a number of no keypad key.
bool emit_keypad_number(std::vector<InputRecord>& keys, int number, std::uint32_t modifiers) {
  if (number == 0) return false;  // the cursor number of the keys that have none
  if (const KeypadKey* key = find_row(keypad_keys, &KeypadKey::protocol_number, number)) {
    emit_keypad_key(keys, *key, modifiers);
    return true;
  }
  if (const KeypadKey* key = find_row(keypad_keys, &KeypadKey::protocol_cursor_number, number)) {
    emit(keys, 0, key->scan_code, modifiers);
    return true;
  }
  return false;
}

// CSI number ; modifiers u, the progressive keyboard protocol's form of a key.
void emit_numbered_key(std::vector<InputRecord>& keys, int number, std::uint32_t modifiers) {
  const bool ctrl = (modifiers & modifier_left_ctrl) != 0;
  if (number == esc || (ctrl && number == '[')) return emit_escape(keys, modifiers);
  // Ctrl+Enter gives 10 on a console, a character the line editor ignores.
  if (ctrl && number == '\r') return emit(keys, character_line_feed, scan_enter, modifiers);
  if (number == '\r' || number == '\t' || number == 0x7F || number == '\b') {
    return emit_byte_key(keys, static_cast<std::uint8_t>(number), modifiers);
  }
  if (emit_keypad_number(keys, number, modifiers)) return;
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
  if (first == modify_other_keys_form && parameters.count >= 3) {
    return emit_numbered_key(keys, parameters.value(2, 0), modifiers);
  }
  if (const SequenceKey* key = find_row(tilde_keys, &SequenceKey::form, first)) {
    emit_sequence_key(keys, *key, modifiers);
  }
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
  const std::size_t first_new = keys.size();
  for (const char byte : bytes) take(static_cast<std::uint8_t>(byte), keys);
  if (!suspend_character_) return;
  // The suspend key's press and release records are taken out; the keys around it stay in order.
  const auto suspends = [this](const InputRecord& record) {
    return record.key.character == *suspend_character_ && (record.key.modifiers & modifier_left_ctrl) != 0;
  };
  const auto kept_end = std::remove_if(keys.begin() + static_cast<std::ptrdiff_t>(first_new), keys.end(), suspends);
  if (kept_end == keys.end()) return;
  keys.erase(kept_end, keys.end());
  suspend_requested_ = true;
}

bool TerminalKeyDecoder::take_suspend_request() {
  const bool requested = suspend_requested_;
  suspend_requested_ = false;
  return requested;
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
      if (const SequenceKey* key = find_row(linux_function_keys, &SequenceKey::form, byte); key && !pasting_) {
        emit_sequence_key(keys, *key, alt_prefix_modifier());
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
  } else if (byte == bell || byte == cancel || byte == substitute) {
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

std::uint32_t TerminalKeyDecoder::alt_prefix_modifier() const {
  return alt_prefixed_ ? std::uint32_t{modifier_left_alt} : 0u;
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
  } else if (byte == cancel || byte == substitute) {
    state_ = State::ground;  // the sequence is cancelled: none of it is a key
  } else if (byte < 0x20 && byte != esc) {
    // A control inside a sequence is executed, as ECMA-48 has it (its key, here), and the
    // sequence goes on: a control never turns the sequence's tail into typed text.
    take_ground(byte, keys);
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
  if (parameters.overflowed) return;
  const int first = parameters.value(0, 1);
  if (pasting_) {
    if (final_byte == '~' && first == paste_end_form) pasting_ = false;
    return;  // sequences inside pasted text are dropped
  }
  // Release and repeat events come only when asked for, and the program asks for presses alone.
  if (parameters.event != 1) return;
  const std::uint32_t modifiers = modifiers_from(parameters.value(1, 1)) | alt_prefix_modifier();
  if (final_byte == '~' && first == paste_start_form) {
    pasting_ = true;
    paste_after_cr_ = false;
    return;
  }
  if (final_byte == '~') return emit_tilde_key(keys, parameters, modifiers);
  if (const ModifiedTildeForm* form = find_row(rxvt_modified_tilde_forms, &ModifiedTildeForm::final_byte, final_byte)) {
    return emit_tilde_key(keys, parameters, modifiers | form->modifiers);
  }
  if (final_byte == 'u') return emit_numbered_key(keys, first, modifiers);
  if (const FinalByteKey* key = find_row(final_byte_keys, &FinalByteKey::final_byte, final_byte)) {
    return emit(keys, key->character, key->scan_code, modifiers | key->modifiers);
  }
  if (final_byte == '[') {
    if (parameters_.empty()) state_ = State::linux_function;  // CSI [ A … E: F1-F5 of the Linux console
    return;
  }
  if (parameters_.empty()) {
    if (const SequenceKey* key = find_row(rxvt_arrow_keys, &SequenceKey::form, final_byte)) {
      return emit_sequence_key(keys, *key, modifiers | modifier_shift);
    }
  }
  // Letter keys carry 1 (or nothing) first: CSI 12;40R is a cursor position report, not F3.
  if (first != 1) return;
  // With modifiers they carry 2 to 256 (1 + the modifier bits) second: CSI 1;1R is a report of
  // row 1, column 1, and CSI 1;300R one of column 300.
  constexpr int highest_modifier_parameter = 256;
  if (parameters.count >= 2 && (parameters.values[1] < 2 || parameters.values[1] > highest_modifier_parameter)) return;
  if (const SequenceKey* key = find_row(letter_keys, &SequenceKey::form, final_byte)) {
    emit_sequence_key(keys, *key, modifiers);
  }
}

void TerminalKeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<InputRecord>& keys) {
  if (too_long_ || has_intermediate_) return;
  const Parameters parameters = parse_parameters(parameters_);
  if (parameters.overflowed) return;
  const std::uint32_t modifiers = modifiers_from(parameters.value(parameters.count - 1, 1)) | alt_prefix_modifier();
  if (const SequenceKey* key = find_row(letter_keys, &SequenceKey::form, final_byte)) {
    return emit_sequence_key(keys, *key, modifiers);
  }
  if (const SequenceKey* key = find_row(rxvt_arrow_keys, &SequenceKey::form, final_byte)) {
    return emit_sequence_key(keys, *key, modifiers | modifier_left_ctrl);
  }
  const auto final_character = static_cast<char>(final_byte);
  if (const KeypadKey* key = find_row(keypad_keys, &KeypadKey::application_final, final_character)) {
    emit_keypad_key(keys, *key, modifiers);
  }
}

void TerminalKeyDecoder::start_utf8(std::uint8_t byte, bool alt) {
  utf8_length_ = utf8_length(byte);
  if (utf8_length_ < 2) {
    state_ = State::ground;  // a continuation byte or an invalid lead byte on its own is dropped
    return;
  }
  utf8_bytes_[0] = static_cast<char>(byte);
  utf8_collected_ = 1;
  utf8_alt_ = alt;
  state_ = State::utf8;
}

void TerminalKeyDecoder::take_utf8(std::uint8_t byte, std::vector<InputRecord>& keys) {
  if (byte < 0x80 || byte > 0xBF) {
    state_ = State::ground;  // a cut-off character is dropped
    return take_ground(byte, keys);
  }
  utf8_bytes_[static_cast<std::size_t>(utf8_collected_++)] = static_cast<char>(byte);
  if (utf8_collected_ < utf8_length_) return;
  state_ = State::ground;
  const std::optional<char32_t> code_point =
      decode_utf8(std::string_view(utf8_bytes_.data(), static_cast<std::size_t>(utf8_length_)));
  if (!code_point) return;  // overlong, a surrogate or out of range
  const auto byte_of_page = cp850_byte(*code_point);
  // Characters outside the code page, and the glyphs of control bytes, give no key.
  if (!byte_of_page || *byte_of_page < 0x20) return;
  emit(keys, *byte_of_page, 0, utf8_alt_ && !pasting_ ? std::uint32_t{modifier_left_alt} : 0u);
}

void TerminalKeyDecoder::take_pasted(std::uint8_t byte, bool after_cr, std::vector<InputRecord>& keys) {
  paste_after_cr_ = byte == '\r';
  if (byte == '\r' || (byte == '\n' && !after_cr)) return emit(keys, character_enter, scan_enter, 0);
  if (byte >= 0x20 && byte < 0x7F) emit_ascii(keys, byte, 0);
  // Other control bytes inside pasted text are dropped.
}

}  // namespace qv
