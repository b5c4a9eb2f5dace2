/*
 * Checks how key records from a MemoryConsole queue become key strings and Key values. A key press
 * with a character gives that one byte. A key with no character, or Alt with a letter, gives a NUL
 * followed by the low byte of the scan code. With Caps Lock on, the digit and punctuation keys in
 * these cases are set to the character matching the Shift state. Releases, modifier-only presses
 * and non-key records are skipped. wait_key and wait_typed_char throw KeyboardClosed when the
 * queue runs out with no wait hook adding input. peek_key and poll_key return a Key, or
 * KeyKind::none on an empty queue.
 */
#include "input/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/memory/memory_console.h"

namespace qv {
namespace {

// kind and key_down keep InputRecord's defaults, which wait_key reads as a key press.
InputRecord press(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers = 0) {
  InputRecord record;
  record.key.character = character;
  record.key.scan_code = scan_code;
  record.key.modifiers = modifiers;
  return record;
}

InputRecord release(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers = 0) {
  InputRecord record = press(character, scan_code, modifiers);
  record.key.key_down = false;
  return record;
}

InputRecord other_event(std::uint16_t kind) {
  InputRecord record;
  record.kind = kind;
  record.key.character = 'm';  // whatever a non-key record carries, it is no key
  record.key.scan_code = 50;
  return record;
}

// Shows the bytes as decimal numbers, so F1 reads {0 59} and an embedded NUL or byte 253 stays
// visible when a check fails. The cast through uint8_t keeps bytes above 127 from printing as
// negative numbers.
std::string bytes_of(const Text& text) {
  std::string shown;
  for (const char c : text) {
    char code[8];
    std::snprintf(code, sizeof code, "%s%u", shown.empty() ? "" : " ", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    shown += code;
  }
  return "{" + shown + "}";
}

constexpr std::uint32_t shift = modifier_shift;
constexpr std::uint32_t caps = modifier_caps_lock;
constexpr std::uint32_t left_alt = modifier_left_alt;
// AltGr is right Alt plus left Ctrl, and with it "@" on key 16 gives NUL and 16.
constexpr std::uint32_t alt_gr = modifier_right_alt | modifier_left_ctrl;

struct KeyCase {
  const char* name;
  InputRecord event;
  Text key_string;
};

// Alt with a letter drops the character, but Alt with a digit or comma keeps it. Scan code 0x100 +
// 59 gives 59. With Caps Lock on and no Shift, key 2 gives "1" whether "1" or "!" was reported;
// with Shift it gives "!". A letter, or a character outside these keys, keeps what was reported.
const KeyCase key_cases[] = {
    {"a", press('a', 30), "a"},
    {"Shift+A", press('A', 30, shift), "A"},
    {"Enter", press(13, 28), "\r"},
    {"Backspace", press(8, 14), "\b"},
    {"Tab", press(9, 15), "\t"},
    {"Ctrl+C", press(3, 46, modifier_left_ctrl), "\x03"},
    {"byte 253", press(253, 0), Text(1, static_cast<char>(253))},
    {"Esc reporting 27", press(27, 1), "\x1b"},
    {"Esc reporting no character", press(0, 1), "\x1b"},
    {"Esc reporting no character, Caps Lock on", press(0, 1, caps), "\x1b"},
    {"F1", press(0, 59), Text{'\0', 59}},
    {"Shift+F1", press(0, 59, shift), Text{'\0', 59}},
    {"F11", press(0, 87), Text{'\0', 87}},
    {"F12", press(0, 88), Text{'\0', 88}},
    {"arrow up", press(0, 72, modifier_enhanced_key), Text{'\0', 72}},
    {"Delete", press(0, 83, modifier_enhanced_key), Text{'\0', 83}},
    {"scan code with a high byte", press(0, 0x100 + 59), Text{'\0', 59}},
    {"Alt+X without a character", press(0, 45, left_alt), Text{'\0', 45}},
    {"Alt+X reporting a character", press('x', 45, left_alt), Text{'\0', 45}},
    {"AltGr+Q reporting @", press('@', 16, alt_gr), Text{'\0', 16}},
    {"Alt+1 keeps its character", press('1', 2, left_alt), "1"},
    {"Alt+comma keeps its character", press(',', 51, left_alt), ","},
    {"Caps Lock, key 2 reporting 1", press('1', 2, caps), "1"},
    {"Caps Lock, key 2 reporting !", press('!', 2, caps), "1"},
    {"Caps Lock + Shift, key 2 reporting 1", press('1', 2, caps | shift), "!"},
    {"Caps Lock + Shift, key 2 reporting !", press('!', 2, caps | shift), "!"},
    {"Caps Lock, apostrophe key reporting a double quote", press('"', 40, caps), "'"},
    {"Caps Lock + Shift, slash key reporting /", press('/', 53, caps | shift), "?"},
    {"Caps Lock, key 2 reporting another character", press('x', 2, caps), "x"},
    {"Caps Lock, letter keeps what was reported", press('A', 30, caps), "A"},
    {"Caps Lock + Shift, letter keeps what was reported", press('A', 30, caps | shift), "A"},
    {"no Caps Lock, key 2 reporting ! without Shift", press('!', 2), "!"},
};

TEST(WaitKey, EachKeyPressGivesItsKeyString) {
  for (const KeyCase& c : key_cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole device;
    device.push_input(c.event);
    // The release is queued after the press, so the remaining count of 1 shows that wait_key
    // returns at the press without taking the record after it.
    device.push_input(release(c.event.key.character, c.event.key.scan_code, c.event.key.modifiers));
    EXPECT_EQ(bytes_of(wait_key(device)), bytes_of(c.key_string));
    EXPECT_EQ(device.queued_input(), 1u);  // the release stays for the next reader, which skips it
  }
}

// Esc, however the key source reports it, is the one key string that ends the program.
TEST(IsEscapeKey, OnlyEscsKeyString) {
  for (const KeyCase& c : key_cases) {
    SCOPED_TRACE(c.name);
    // Only cases named from "Esc" count as escape, and each of them gives the single byte 27; two
    // escape bytes or an empty string do not.
    EXPECT_EQ(is_escape_key(c.key_string), std::string(c.name).rfind("Esc", 0) == 0);
  }
  EXPECT_FALSE(is_escape_key(Text("\x1b\x1b")));
  EXPECT_FALSE(is_escape_key(Text()));
}

TEST(WaitKey, SkipsEverythingThatIsNotAKeyPress) {
  struct Case {
    const char* name;
    InputRecord event;
  };
  const Case cases[] = {
      {"release of a", release('a', 30)},
      {"release of Esc", release(27, 1)},
      {"Ctrl alone", press(0, 29, modifier_left_ctrl)},
      {"left Shift alone", press(0, 42, shift)},
      {"right Shift alone", press(0, 54, shift)},
      {"Alt alone", press(0, 56, left_alt)},
      {"Caps Lock alone", press(0, 58, caps)},
      {"Num Lock alone", press(0, 69, modifier_num_lock)},
      {"Scroll Lock alone", press(0, 70, modifier_scroll_lock)},
      {"mouse", other_event(input_event_mouse)},
      {"window size", other_event(input_event_window_size)},
      {"menu", other_event(input_event_menu)},
      {"focus", other_event(input_event_focus)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole device;
    device.push_input(c.event);
    device.push_input(press('z', 44));
    EXPECT_EQ(bytes_of(wait_key(device)), bytes_of("z"));
    // The queue ends empty, so the skipped record was taken along with the "z" press.
    EXPECT_EQ(device.queued_input(), 0u);
  }
}

TEST(WaitKey, RepeatCountGivesOneKey) {
  MemoryConsole device;
  InputRecord repeated = press('a', 30);
  // A repeat count of 3 still gives one "a", and the next call returns "b".
  repeated.key.repeat_count = 3;
  device.push_input(repeated);
  device.push_input(press('b', 48));
  EXPECT_EQ(wait_key(device), "a");
  EXPECT_EQ(wait_key(device), "b");
}

TEST(WaitKey, TypeAheadComesBackInOrder) {
  MemoryConsole device;
  device.push_key('1', 2);
  device.push_key(0, 59);
  device.push_key(27, 1);
  EXPECT_EQ(wait_key(device), "1");
  EXPECT_EQ(wait_key(device), Text({'\0', 59}));
  EXPECT_EQ(wait_key(device), "\x1b");
}

TEST(WaitKey, WaitsForAKeyThatArrivesLater) {
  MemoryConsole device;
  int waits = 0;
  device.push_input(release(13, 28));
  // Called each time the queue is empty. The Shift press added on the first call is skipped, so a
  // second wait is needed before "q" arrives.
  device.on_wait([&waits](MemoryConsole& console) {
    ++waits;
    if (waits == 1) console.push_input(press(0, 42, shift));  // nothing yet that ends the wait
    if (waits == 2) console.push_key('q', 16);
  });
  EXPECT_EQ(wait_key(device), "q");
  EXPECT_EQ(waits, 2);
}

TEST(WaitKey, KeyboardGoneEndsTheWait) {
  MemoryConsole device;
  device.push_input(release('a', 30));
  device.push_input(other_event(input_event_focus));
  // Both records are dropped and nothing else arrives, so the call throws and leaves the queue
  // empty.
  EXPECT_THROW(wait_key(device), KeyboardClosed);
  EXPECT_EQ(device.queued_input(), 0u);
}

TEST(WaitTypedChar, DropsEverythingButCharacters) {
  MemoryConsole device;
  device.push_key(0, 59);                          // F1
  device.push_key(0, 72, modifier_enhanced_key);   // arrow up
  device.push_key('x', 45, left_alt);              // Alt+X
  device.push_input(press(0, 42, shift));          // Shift alone
  device.push_input(other_event(input_event_mouse));
  device.push_key('7', 8);
  device.push_key(0, 1);                           // Esc without a character
  // F1, arrow up, Alt+X, Shift alone and the mouse record are all dropped, along with the releases
  // that push_key queues after each press.
  EXPECT_EQ(wait_typed_char(device), '7');
  EXPECT_EQ(wait_typed_char(device), 27);
  EXPECT_EQ(device.queued_input(), 1u);  // Esc's release
  // The queued release is taken, the queue runs out and the call throws.
  EXPECT_THROW(wait_typed_char(device), KeyboardClosed);
}

// wait_typed_char applies the same Caps Lock correction as wait_key: "!" without Shift gives "1",
// and "1" with Shift gives "!".
TEST(WaitTypedChar, CorrectsCharactersForCapsLock) {
  MemoryConsole device;
  device.push_key('!', 2, caps);
  device.push_key('1', 2, caps | shift);
  EXPECT_EQ(wait_typed_char(device), '1');
  EXPECT_EQ(wait_typed_char(device), '!');
}

TEST(PeekKey, LooksWithoutTakingTheKeyButDropsWhatItPasses) {
  MemoryConsole device;
  device.push_input(release('a', 30));
  device.push_input(other_event(input_event_menu));
  device.push_input(press('b', 48, shift));
  device.push_input(press('c', 46));
  const Key peeked = peek_key(device);
  EXPECT_EQ(peeked.kind, KeyKind::character);
  EXPECT_EQ(peeked.character, 'b');
  EXPECT_EQ(peeked.scan_code, 48);
  EXPECT_EQ(peeked.modifiers, shift);
  // The release and the menu record in front of "b" are dropped, so two records are left and a
  // second peek sees "b" again.
  EXPECT_EQ(device.queued_input(), 2u);
  EXPECT_EQ(peek_key(device).character, 'b');

  const Key polled = poll_key(device);
  EXPECT_EQ(polled.character, 'b');
  EXPECT_EQ(device.queued_input(), 1u);
  EXPECT_EQ(poll_key(device).character, 'c');
  // On an empty queue, poll_key and peek_key both return KeyKind::none and do not throw.
  EXPECT_EQ(poll_key(device).kind, KeyKind::none);
  EXPECT_EQ(peek_key(device).kind, KeyKind::none);
}

TEST(PeekKey, ExtendedKeyHasNoCharacter) {
  MemoryConsole device;
  device.push_input(press('x', 45, left_alt));
  const Key key = peek_key(device);
  // Alt+x is classified as extended, with character 0 and scan code 45.
  EXPECT_EQ(key.kind, KeyKind::extended);
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scan_code, 45);
}

}  // namespace
}  // namespace qv
