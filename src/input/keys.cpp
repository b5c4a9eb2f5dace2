#include "input/keys.h"

#include <algorithm>
#include <array>

#include "platform/pc_keyboard.h"

namespace qv {

namespace {

// Keys that only change what other keys mean; pressed alone they are no key.
constexpr std::array<std::uint16_t, 7> modifier_scan_codes = {
    scan_ctrl, scan_left_shift, scan_right_shift, scan_alt, scan_caps_lock, scan_num_lock, scan_scroll_lock};

bool is_letter_scan_code(std::uint8_t scan) {
  const TypewriterKey* key = us_typewriter_key(scan);
  return key != nullptr && key->unshifted >= 'a' && key->unshifted <= 'z';
}

bool is_modifier_scan_code(std::uint8_t scan) {
  return std::find(modifier_scan_codes.begin(), modifier_scan_codes.end(), scan) != modifier_scan_codes.end();
}

// While Caps Lock is on, a key of the digit row or a punctuation key gives the character that
// matches the Shift key; letters keep what the key source made of Caps Lock.
std::uint8_t caps_lock_corrected(std::uint8_t character, const KeyEventRecord& event, std::uint8_t scan) {
  if ((event.modifiers & modifier_caps_lock) == 0) return character;
  const bool shift = (event.modifiers & modifier_shift) != 0;
  if (const TypewriterKey* key = us_typewriter_key(scan); key != nullptr && !is_letter_scan_code(scan)) {
    const auto unshifted = static_cast<std::uint8_t>(key->unshifted);
    const auto shifted = static_cast<std::uint8_t>(key->shifted);
    if (shift && character == unshifted) return shifted;
    if (!shift && character == shifted) return unshifted;
    return character;
  }
  return scan == scan_escape ? character_escape : character;
}

Key character_key(std::uint8_t character, const KeyEventRecord& event, std::uint8_t scan) {
  return Key{KeyKind::character, caps_lock_corrected(character, event, scan), scan, event.modifiers};
}

Key extended_key(const KeyEventRecord& event, std::uint8_t scan) {
  return Key{KeyKind::extended, 0, scan, event.modifiers};
}

// The key a press stands for; none for a press that is no key (a modifier alone).
Key key_of_press(const KeyEventRecord& event) {
  const auto scan = static_cast<std::uint8_t>(event.scan_code & 0xFF);
  const bool alt = (event.modifiers & (modifier_left_alt | modifier_right_alt)) != 0;
  if (event.character != 0) {
    if (alt && is_letter_scan_code(scan)) return extended_key(event, scan);
    return character_key(event.character, event, scan);
  }
  // Some key sources report Esc without its character; the program is left by that character.
  if (scan == scan_escape) return Key{KeyKind::character, character_escape, scan, event.modifiers};
  if (is_modifier_scan_code(scan)) return Key{};
  return extended_key(event, scan);
}

void wait_for_more_input(ConsoleDevice& device) {
  if (!device.wait_for_input()) throw KeyboardClosed{};
}

}  // namespace

Key peek_key(ConsoleDevice& device) {
  InputRecord record;
  while (device.peek_input(record)) {
    if (record.kind == input_event_key && record.key.key_down) {
      const Key key = key_of_press(record.key);
      if (key.kind != KeyKind::none) return key;
    }
    if (!device.remove_input()) break;  // an event that will not go away must not hang the look
  }
  return Key{};
}

Key poll_key(ConsoleDevice& device) {
  const Key key = peek_key(device);
  if (key.kind != KeyKind::none) device.remove_input();
  return key;
}

std::uint8_t wait_typed_char(ConsoleDevice& device) {
  for (;;) {
    const Key key = peek_key(device);
    if (key.kind == KeyKind::none) {
      wait_for_more_input(device);
      continue;
    }
    device.remove_input();
    if (key.kind == KeyKind::character && key.character != 0) return key.character;
  }
}

Text wait_key(ConsoleDevice& device) {
  for (;;) {
    const Key key = poll_key(device);
    if (key.kind == KeyKind::character) return Text(1, static_cast<char>(key.character));
    if (key.kind == KeyKind::extended) return Text{'\0', static_cast<char>(key.scan_code)};
    wait_for_more_input(device);
  }
}

bool is_escape_key(const Text& key) { return texts_equal(key, char_text(character_escape)); }

}  // namespace qv
