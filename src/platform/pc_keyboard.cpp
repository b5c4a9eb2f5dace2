/*
 * Maps keys both ways on a US layout: scan code to typewriter row by linear search, and printable
 * character to scan code and shift through a table built at compile time.
 */
#include "platform/pc_keyboard.h"

#include <cstddef>

namespace qv {

namespace {

constexpr std::array<UsKey, 128> us_layout = [] {
  std::array<UsKey, 128> layout{};
  for (const TypewriterKey& key : us_typewriter_keys) {
    layout[static_cast<std::size_t>(key.unshifted)] = {key.scan_code, false};
    layout[static_cast<std::size_t>(key.shifted)] = {key.scan_code, true};
  }
  // Space belongs to no typewriter row; every other unlisted character keeps scan code 0.
  layout[' '] = {static_cast<std::uint8_t>(scan_space), false};
  return layout;
}();

}  // namespace

const TypewriterKey* us_typewriter_key(std::uint16_t scan_code) {
  for (const TypewriterKey& key : us_typewriter_keys) {
    if (key.scan_code == scan_code) return &key;
  }
  return nullptr;
}

UsKey us_key_of(std::uint8_t character) { return character < us_layout.size() ? us_layout[character] : UsKey{}; }

}  // namespace qv
