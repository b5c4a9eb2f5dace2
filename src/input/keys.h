#pragma once
// Console input records turned into keys, and the two waits for input.
#include <cstdint>

#include "platform/console_device.h"
#include "text/text.h"

namespace qv {

enum class KeyKind { none, character, extended };

struct Key {
  KeyKind kind = KeyKind::none;
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scan_code = 0;
  std::uint32_t modifiers = 0;
};

// Thrown by the waits when the device says no key can ever arrive (the keyboard is gone).
struct KeyboardClosed {};

Key peek_key(ConsoleDevice& device);
Key poll_key(ConsoleDevice& device);
// A character 1-255 from a character key; every other input met on the way is consumed.
std::uint8_t wait_typed_char(ConsoleDevice& device);
// One character, or 0 followed by the scan code for an extended key.
Text wait_key(ConsoleDevice& device);
// True for the key string of Esc, the key that ends the program.
bool is_escape_key(const Text& key);

}  // namespace qv
