#pragma once
// A web page's key source: a browser key press (KeyboardEvent.code and .key, and the modifier
// keys held) becomes a console key record with its PC set-1 scan code and its character in code
// page 850. Text that arrives without a key (a paste, an on-screen keyboard) comes as presses
// with no code. Pure logic: the page's script reads the events.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/console_device.h"

namespace qv {

// The modifier keys a browser reports with a key press (KeyboardEvent.getModifierState), as
// web/page.js sets them in modifiers(): the two must agree bit for bit.
enum : std::uint32_t {
  page_shift = 1,
  page_ctrl = 2,
  page_alt = 4,
  page_alt_graph = 8,
  page_caps_lock = 16,
  page_num_lock = 32,
};

// The set-1 scan code of the key that KeyboardEvent.code names; 0 for a code that has none.
std::uint16_t scan_code_of(std::string_view code);

// The console's key press for a browser key press; none when it stands for no key of the console
// (a dead key, an input method's key, a key with neither a code nor a character). An empty code
// means typed text without a key: `key` is then one character, "Enter", "Tab" or "Backspace".
std::optional<InputRecord> page_key_press(std::string_view code, std::string_view key, std::uint32_t page_modifiers);

}  // namespace qv
