#include "platform/web/page_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/keys.h"
#include "platform/memory/memory_console.h"
#include "support/key_press.h"

namespace qv {
namespace {

using namespace test;

std::string describe(const std::optional<InputRecord>& record) {
  return record ? describe(key_press_of(record->key)) : "(no key)";
}

struct Case {
  std::string_view code;
  std::string_view key;
  std::uint32_t page_modifiers;
  KeyPress press;
};

TEST(PageKeys, KeyPressesBecomeConsoleKeysWithSetOneScanCodes) {
  const Case cases[] = {
      {"KeyA", "a", 0, {'a', 30}},
      {"KeyA", "A", page_shift, {'A', 30, shift}},
      {"KeyQ", "a", 0, {'a', 16}},  // an AZERTY keyboard: the key's place, the layout's character
      {"Digit1", "1", 0, {'1', 2}},
      {"Digit0", ")", page_shift, {')', 11, shift}},
      {"Slash", "/", 0, {'/', 53}},
      {"Backquote", "`", 0, {'`', 41}},
      {"Space", " ", 0, {' ', 57}},
      {"Minus", "-", 0, {'-', 12}},
      {"Enter", "Enter", 0, {13, 28}},
      {"NumpadEnter", "Enter", 0, {13, 28, enhanced}},
      {"Enter", "Enter", page_ctrl, {10, 28, ctrl}},
      {"Backspace", "Backspace", 0, {8, 14}},
      {"Tab", "Tab", page_shift, {9, 15, shift}},
      {"Escape", "Escape", 0, {27, 1}},
      {"F1", "F1", 0, {0, 59}},
      {"F10", "F10", page_shift, {0, 68, shift}},
      {"F11", "F11", 0, {0, 87}},
      {"F12", "F12", 0, {0, 88}},
      {"ArrowUp", "ArrowUp", 0, {0, 72, enhanced}},
      {"ArrowLeft", "ArrowLeft", 0, {0, 75, enhanced}},
      {"Home", "Home", 0, {0, 71, enhanced}},
      {"End", "End", 0, {0, 79, enhanced}},
      {"PageUp", "PageUp", 0, {0, 73, enhanced}},
      {"PageDown", "PageDown", 0, {0, 81, enhanced}},
      {"Insert", "Insert", 0, {0, 82, enhanced}},
      {"Delete", "Delete", 0, {0, 83, enhanced}},
      {"Numpad7", "7", page_num_lock, {'7', 71, modifier_num_lock}},
      {"Numpad7", "Home", 0, {0, 71}},
      {"ShiftLeft", "Shift", page_shift, {0, 42, shift}},
      {"ControlLeft", "Control", page_ctrl, {0, 29, ctrl}},
      {"AltLeft", "Alt", page_alt, {0, 56, alt}},
      {"CapsLock", "CapsLock", page_caps_lock, {0, 58, modifier_caps_lock}},
      {"KeyC", "c", page_ctrl, {3, 46, ctrl}},
      {"KeyZ", "Z", page_ctrl | page_shift, {26, 44, ctrl | shift}},
      {"BracketLeft", "[", page_ctrl, {27, 26, ctrl}},
      {"Digit1", "1", page_ctrl, {0, 2, ctrl}},
      {"KeyX", "x", page_alt, {'x', 45, alt}},
      {"KeyQ", "@", page_alt_graph, {'@', 16, modifier_right_alt | ctrl}},
      {"Digit2", "²", 0, {253, 3}},  // an Italian keyboard's superscript two
      {"KeyE", "€", page_alt_graph, {0, 18, modifier_right_alt | ctrl}},  // no byte in code page 850
      {"", "x", 0, {'x', 45}},        // typed text: the US key that types it
      {"", "X", 0, {'X', 45, shift}},
      {"", "è", 0, {138, 0}},
      {"", "Enter", 0, {13, 28}},
      {"", "Tab", 0, {9, 15}},
      {"", "Backspace", 0, {8, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " / " + std::string(c.key));
    const std::optional<InputRecord> record = page_key_press(c.code, c.key, c.page_modifiers);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, input_event_key);
    EXPECT_TRUE(record->key.key_down);
    EXPECT_EQ(key_press_of(record->key), c.press);
  }
}

TEST(PageKeys, PressesThatStandForNoConsoleKeyGiveNone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"BracketLeft", "Dead"},        // a dead key: its character comes with the next one, as text
      {"KeyA", "Process"},            // an input method at work
      {"", "Unidentified"},
      {"AudioVolumeUp", "AudioVolumeUp"},  // no scan code, no character
      {"", "€"},                      // typed text outside the code page
      {"", "\x01"},                   // control characters in typed text
      {"", "\x7F"},
      {"", "\u263A"},                 // the glyph of byte 1
      {"", "ab"},                     // never more than one character per press
      {"", "\xC3"},                   // cut-off UTF-8
      {"", "\xC1\x81"},               // overlong UTF-8
      {"", "\xED\xA0\x80"},           // a surrogate
      {"", "Escape"},                 // typed text never holds Esc
      {"", ""},
  };
  for (const auto& [code, key] : cases) {
    SCOPED_TRACE(std::string(code) + " / " + std::string(key));
    EXPECT_FALSE(page_key_press(code, key, 0).has_value()) << describe(page_key_press(code, key, 0));
  }
}

TEST(PageKeys, ScanCodesFollowTheUsLayoutAndTheConsoleTables) {
  EXPECT_EQ(scan_code_of("KeyM"), 50);
  EXPECT_EQ(scan_code_of("KeyP"), 25);
  EXPECT_EQ(scan_code_of("Digit9"), 10);
  EXPECT_EQ(scan_code_of("Quote"), 40);
  EXPECT_EQ(scan_code_of("Backslash"), 43);
  EXPECT_EQ(scan_code_of("F5"), 63);
  EXPECT_EQ(scan_code_of("IntlBackslash"), 86);
  for (const std::string_view unknown : {"", "Key", "Keya", "KeyAB", "F0", "F13", "F", "Digit", "Fn", "MetaLeft"}) {
    EXPECT_EQ(scan_code_of(unknown), 0) << unknown;
  }
}

// Through the key logic: the strings the program sees for presses from the page.
TEST(PageKeys, TheKeyLogicTurnsPagePressesIntoTheKeyStrings) {
  const struct {
    std::string_view code, key;
    std::uint32_t page_modifiers;
    Text key_string;
  } cases[] = {
      {"Escape", "Escape", 0, Text(1, '\x1b')},
      {"F1", "F1", page_shift, Text{'\0', 59}},
      {"KeyX", "x", page_alt, Text{'\0', 45}},
      {"Digit2", "2", page_alt, "2"},
      {"KeyC", "c", page_ctrl, "\x03"},
      {"ArrowDown", "ArrowDown", 0, Text{'\0', 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " / " + std::string(c.key));
    MemoryConsole console;
    console.push_key(0, 42, modifier_shift);  // a lone modifier press first, which is never a key
    console.push_input(*page_key_press(c.code, c.key, c.page_modifiers));
    EXPECT_EQ(wait_key(console), c.key_string);
  }
}

}  // namespace
}  // namespace qv
