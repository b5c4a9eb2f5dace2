#include "platform/pc_keyboard.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace qv {

namespace {

constexpr std::array<UsKey, 128> us_layout = [] {
  std::array<UsKey, 128> layout{};
  constexpr std::string_view letters = "qwertyuiop" "asdfghjkl" "zxcvbnm";
  constexpr std::uint8_t letter_scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                           33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    layout[static_cast<std::size_t>(letters[i])] = {letter_scans[i], false};
    layout[static_cast<std::size_t>(letters[i] - 'a' + 'A')] = {letter_scans[i], true};
  }
  constexpr std::string_view plain = "1234567890-=[];'`\\,./";
  constexpr std::string_view shifted = "!@#$%^&*()_+{}:\"~|<>?";
  constexpr std::uint8_t pair_scans[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    layout[static_cast<std::size_t>(plain[i])] = {pair_scans[i], false};
    layout[static_cast<std::size_t>(shifted[i])] = {pair_scans[i], true};
  }
  layout[' '] = {static_cast<std::uint8_t>(scan_space), false};
  return layout;
}();

}  // namespace

UsKey us_key_of(std::uint8_t character) { return character < us_layout.size() ? us_layout[character] : UsKey{}; }

}  // namespace qv
