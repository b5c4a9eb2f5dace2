#pragma once
// A key press as the key sources' tests write it in their tables (character, set-1 scan code,
// modifier flags), with short names for the modifier flags.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console_device.h"

namespace qv::test {

constexpr std::uint32_t shift = modifier_shift;
constexpr std::uint32_t alt = modifier_left_alt;
constexpr std::uint32_t ctrl = modifier_left_ctrl;
constexpr std::uint32_t enhanced = modifier_enhanced_key;

struct KeyPress {
  int character;
  int scan_code;
  std::uint32_t modifiers = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

inline KeyPress key_press_of(const KeyEventRecord& key) { return {key.character, key.scan_code, key.modifiers}; }

inline std::string describe(const KeyPress& press) {
  return "{" + std::to_string(press.character) + "," + std::to_string(press.scan_code) + "," +
         std::to_string(press.modifiers) + "}";
}

inline std::string describe(const std::vector<KeyPress>& presses) {
  std::string out;
  for (const KeyPress& press : presses) out += describe(press) + " ";
  return out.empty() ? "(no key)" : out;
}

// What a failed comparison prints.
inline void PrintTo(const KeyPress& press, std::ostream* out) { *out << describe(press); }

}  // namespace qv::test
