#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/key_press.h"

namespace qv {
namespace {

using namespace test;
using Key = KeyPress;

std::string printable(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x21 && code < 0x7F) {
      out += byte;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", code);
      out += buffer;
    }
  }
  return out;
}

// The key presses among the records; every press must be followed by its own release.
std::vector<Key> presses(const std::vector<InputRecord>& records) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < records.size(); i += 2) {
    const KeyEventRecord& press = records[i].key;
    EXPECT_EQ(records[i].kind, input_event_key);
    EXPECT_TRUE(press.key_down);
    if (i + 1 >= records.size()) {
      ADD_FAILURE() << "press without release";
      break;
    }
    KeyEventRecord release = press;
    release.key_down = false;
    EXPECT_EQ(records[i + 1].key, release) << "the release must repeat its press";
    keys.push_back(key_press_of(press));
  }
  return keys;
}

// Feeds the bytes in pieces cut after the given lengths; then, when asked, lets the quiet time pass.
std::vector<Key> decode(std::string_view bytes, bool then_quiet = false, std::size_t piece = 0) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) decoder.feed(bytes.substr(at, piece), records);
  if (then_quiet && decoder.quiet_time_ms() >= 0) decoder.expire(records);
  return presses(records);
}

struct Case {
  std::string_view bytes;
  std::vector<Key> keys;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes " + printable(c.bytes));
    EXPECT_EQ(describe(decode(c.bytes)), describe(c.keys));
    // However the reads cut the bytes, the keys are the same.
    for (std::size_t piece = 1; piece < c.bytes.size(); ++piece) {
      EXPECT_EQ(describe(decode(c.bytes, false, piece)), describe(c.keys)) << "read " << piece << " bytes at a time";
    }
  }
}

TEST(TerminalKeys, PrintableAsciiTakesUsLayoutScanCodes) {
  check_cases({
      {"a", {{'a', 30}}},          {"A", {{'A', 30, shift}}},   {"z", {{'z', 44}}},
      {"1", {{'1', 2}}},           {"!", {{'!', 2, shift}}},     {"0", {{'0', 11}}},
      {")", {{')', 11, shift}}},   {" ", {{' ', 57}}},           {"-", {{'-', 12}}},
      {"_", {{'_', 12, shift}}},   {".", {{'.', 52}}},           {",", {{',', 51}}},
      {"\"", {{'"', 40, shift}}},  {"~", {{'~', 41, shift}}},    {"\\", {{'\\', 43}}},
      {"|", {{'|', 43, shift}}},   {"?", {{'?', 53, shift}}},    {"@", {{'@', 3, shift}}},
      {"12", {{'1', 2}, {'2', 3}}},
  });
}

TEST(TerminalKeys, ControlBytes) {
  check_cases({
      {"\r", {{13, 28}}},              {"\n", {{13, 28}}},            {"\t", {{9, 15}}},
      {"\x7F", {{8, 14}}},             {"\x08", {{8, 14}}},           {"\x01", {{1, 30, ctrl}}},
      {"\x03", {{3, 46, ctrl}}},       {"\x1A", {{26, 44, ctrl}}},    {"\x1C", {{28, 43, ctrl}}},
      {"\x1D", {{29, 27, ctrl}}},      {"\x1F", {{31, 12, ctrl}}},    {std::string_view("\0", 1), {{' ', 57, ctrl}}},
  });
}

TEST(TerminalKeys, Utf8CharactersBecomeTheirCodePageByte) {
  check_cases({
      {"\xC3\xA8", {{0x8A, 0}}},                 // è
      {"\xC3\xA0\xC3\xB9", {{0x85, 0}, {0x97, 0}}},  // à ù
      {"\xC2\xB2", {{253, 0}}},                  // ²
      {"\xC2\xA0", {{255, 0}}},                  // no-break space
      {"\xE2\x82\xAC", {}},                      // € is not in the code page
      {"\xE2\x98\xBA", {}},                      // ☺ stands for byte 1, a control: no key
      {"\xE2\x86\x90", {}},                      // ← stands for byte 27: never an Esc
      {"\xF0\x9F\x98\x80x", {{'x', 45}}},        // an emoji is dropped, what follows is kept
  });
}

TEST(TerminalKeys, CursorAndFunctionKeys) {
  check_cases({
      {"\x1b[A", {{0, 72, enhanced}}},   {"\x1b[B", {{0, 80, enhanced}}},   {"\x1b[C", {{0, 77, enhanced}}},
      {"\x1b[D", {{0, 75, enhanced}}},   {"\x1b[H", {{0, 71, enhanced}}},   {"\x1b[F", {{0, 79, enhanced}}},
      {"\x1bOA", {{0, 72, enhanced}}},   {"\x1bOD", {{0, 75, enhanced}}},   {"\x1bOH", {{0, 71, enhanced}}},
      {"\x1bOF", {{0, 79, enhanced}}},   {"\x1b[1~", {{0, 71, enhanced}}},  {"\x1b[7~", {{0, 71, enhanced}}},
      {"\x1b[4~", {{0, 79, enhanced}}},  {"\x1b[8~", {{0, 79, enhanced}}},  {"\x1b[2~", {{0, 82, enhanced}}},
      {"\x1b[3~", {{0, 83, enhanced}}},  {"\x1b[5~", {{0, 73, enhanced}}},  {"\x1b[6~", {{0, 81, enhanced}}},
      {"\x1b[E", {{0, 76}}},
      {"\x1bOP", {{0, 59}}},    {"\x1bOQ", {{0, 60}}},    {"\x1bOR", {{0, 61}}},    {"\x1bOS", {{0, 62}}},
      {"\x1b[11~", {{0, 59}}},  {"\x1b[12~", {{0, 60}}},  {"\x1b[13~", {{0, 61}}},  {"\x1b[14~", {{0, 62}}},
      {"\x1b[15~", {{0, 63}}},  {"\x1b[17~", {{0, 64}}},  {"\x1b[18~", {{0, 65}}},  {"\x1b[19~", {{0, 66}}},
      {"\x1b[20~", {{0, 67}}},  {"\x1b[21~", {{0, 68}}},  {"\x1b[23~", {{0, 87}}},  {"\x1b[24~", {{0, 88}}},
      {"\x1b[[A", {{0, 59}}},   {"\x1b[[E", {{0, 63}}},   // the Linux console's F1 and F5
      {"\x1b[Z", {{9, 15, shift}}},
  });
}

TEST(TerminalKeys, ModifierParameters) {
  check_cases({
      {"\x1b[1;2A", {{0, 72, shift | enhanced}}},
      {"\x1b[1;3D", {{0, 75, alt | enhanced}}},
      {"\x1b[1;5C", {{0, 77, ctrl | enhanced}}},
      {"\x1b[1;6B", {{0, 80, ctrl | shift | enhanced}}},
      {"\x1b[1;8H", {{0, 71, ctrl | alt | shift | enhanced}}},
      {"\x1b[3;5~", {{0, 83, ctrl | enhanced}}},
      {"\x1b[1;2P", {{0, 59, shift}}},
      {"\x1b[1;5R", {{0, 61, ctrl}}},  // Ctrl+F3, not a cursor report
      {"\x1b[15;3~", {{0, 63, alt}}},
      {"\x1bO5P", {{0, 59, ctrl}}},
      {"\x1b[27;5;97~", {{1, 30, ctrl}}},  // a key in the modifyOtherKeys form
  });
}

TEST(TerminalKeys, EscPrefixMeansAlt) {
  check_cases({
      {"\x1bx", {{'x', 45, alt}}},
      {"\x1bY", {{'Y', 21, alt | shift}}},
      {"\x1b" "1", {{'1', 2, alt}}},
      {"\x1b\r", {{13, 28, alt}}},
      {"\x1b\x7F", {{8, 14, alt}}},
      {"\x1b\x01", {{1, 30, ctrl | alt}}},
      {"\x1b\xC3\xA8", {{0x8A, 0, alt}}},
  });
}

TEST(TerminalKeys, EscBeforeAKeySequenceMeansAlt) {
  check_cases({
      {"\x1b\x1b[A", {{0, 72, alt | enhanced}}},  // rxvt's Alt+Up
      {"\x1b\x1bOA", {{0, 72, alt | enhanced}}},
      {"\x1b\x1b[1;5C", {{0, 77, ctrl | alt | enhanced}}},
      {"\x1b\x1b[3~", {{0, 83, alt | enhanced}}},
      {"\x1b\x1b[11~", {{0, 59, alt}}},
      {"\x1b\x1bOP", {{0, 59, alt}}},
      {"\x1b\x1b[[A", {{0, 59, alt}}},
      {"\x1b\x1b[Z", {{9, 15, alt | shift}}},
      {"\x1b\x1b[a", {{0, 72, alt | shift | enhanced}}},
      {"\x1b\x1bOa", {{0, 72, alt | ctrl | enhanced}}},
      {"\x1b\x1b[7$", {{0, 71, alt | shift | enhanced}}},
      {"\x1b\x1b[97;5u", {{1, 30, alt | ctrl}}},
      // Esc before anything else is the Esc key.
      {"\x1b\x1bx", {{27, 1}, {'x', 45, alt}}},
      {"\x1b\x1b\x1b[A", {{27, 1}, {0, 72, alt | enhanced}}},
      {"\x1b\x1b]0;t\x07x", {{27, 1}, {'x', 45}}},
      {"\x1b\x1b\x1b\x1b[B", {{27, 1}, {27, 1}, {0, 80, alt | enhanced}}},
      // The prefix does not outlive its sequence.
      {"\x1b\x1b[A\x1b[A", {{0, 72, alt | enhanced}, {0, 72, enhanced}}},
      {"\x1b\x1b[[A\x1b[[B", {{0, 59, alt}, {0, 60}}},
  });
}

TEST(TerminalKeys, RxvtModifiedKeys) {
  check_cases({
      {"\x1b[a", {{0, 72, shift | enhanced}}},
      {"\x1b[d", {{0, 75, shift | enhanced}}},
      {"\x1bOb", {{0, 80, ctrl | enhanced}}},
      {"\x1bOc", {{0, 77, ctrl | enhanced}}},
      {"\x1b[7$", {{0, 71, shift | enhanced}}},
      {"\x1b[3^", {{0, 83, ctrl | enhanced}}},
      {"\x1b[5@", {{0, 73, ctrl | shift | enhanced}}},
      {"\x1b[11^", {{0, 59, ctrl}}},
      {"\x1b[2$5", {{0, 82, shift | enhanced}, {'5', 6}}},  // the byte after the $ is a key again
      {"\x1b[1a", {}},
      {"\x1b[?1$y", {}},  // a mode report keeps its $ as an intermediate
  });
}

TEST(TerminalKeys, LoneEscIsTheEscKeyAfterTheQuietTime) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  EXPECT_EQ(decoder.quiet_time_ms(), -1) << "an idle decoder needs no timeout";
  decoder.feed("\x1b", records);
  EXPECT_TRUE(records.empty()) << "Esc could still start a sequence";
  // Over a slow link the bytes of one key may come 60 ms apart; Esc must still feel prompt.
  EXPECT_GE(decoder.quiet_time_ms(), 100);
  EXPECT_LE(decoder.quiet_time_ms(), 150);
  decoder.expire(records);
  EXPECT_EQ(describe(presses(records)), describe({{27, 1}}));
  EXPECT_EQ(decoder.quiet_time_ms(), -1);

  // Bytes after the quiet time are keys of their own, not a sequence.
  records.clear();
  decoder.feed("[A", records);
  EXPECT_EQ(describe(presses(records)), describe({{'[', 26}, {'A', 30, shift}}));
}

TEST(TerminalKeys, EveryPartOfASequenceWaitsTheWholeQuietTime) {
  // Each prefix of these keys is followed by a gap: none of them may be cut short.
  for (const std::string_view key : {"\x1b[A", "\x1bOP", "\x1b[1;5C", "\x1b\x1b[A", "\x1b[3~"}) {
    SCOPED_TRACE("bytes " + printable(key));
    TerminalKeyDecoder decoder;
    std::vector<InputRecord> records;
    for (std::size_t length = 1; length < key.size(); ++length) {
      decoder.feed(key.substr(length - 1, 1), records);
      EXPECT_GE(decoder.quiet_time_ms(), 100) << "after " << length << " bytes";
    }
    decoder.feed(key.substr(key.size() - 1), records);
    EXPECT_EQ(presses(records).size(), 1u);
    EXPECT_EQ(decoder.quiet_time_ms(), -1);
  }
}

TEST(TerminalKeys, KeyboardProtocolEscNeedsNoQuietTime) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  decoder.feed("\x1b[27u", records);
  EXPECT_EQ(describe(presses(records)), describe({{27, 1}}));
  EXPECT_EQ(decoder.quiet_time_ms(), -1) << "nothing waits for more bytes";
}

TEST(TerminalKeys, CutOffSequencesAfterTheQuietTime) {
  const Case cases[] = {
      {"\x1b\x1b", {{27, 1}, {27, 1}}},
      {"\x1b[", {{'[', 26, alt}}},
      {"\x1bO", {{'O', 24, alt | shift}}},
      {"\x1b[1;5", {}},
      {"\x1b[200", {}},
      {"\xE2\x82", {}},
      {"a\x1b", {{'a', 30}, {27, 1}}},
      {"\x1b\x1b[", {{27, 1}, {'[', 26, alt}}},
      {"\x1b\x1b\x1b", {{27, 1}, {27, 1}, {27, 1}}},
      {"\x1b\x1b[1;3", {}},
      // Alt with a string's opening byte, told from a string by the silence after it.
      {"\x1b]", {{']', 27, alt}}},
      {"\x1bX", {{'X', 45, alt | shift}}},
      {"\x1bP", {{'P', 25, alt | shift}}},
      {"\x1b_", {{'_', 12, alt | shift}}},
      {"\x1b^", {{'^', 7, alt | shift}}},
      {"\x1b]0;pwn", {}},       // a string cut off is dropped
      {"\x1b]0;pwn\x1b", {{27, 1}}},
      {"\x1b[M !", {}},         // so is a mouse report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes " + printable(c.bytes));
    EXPECT_EQ(describe(decode(c.bytes, true)), describe(c.keys));
  }
}

TEST(TerminalKeys, StringSequencesAreDroppedWhole) {
  check_cases({
      {"\x1b]0;pwn\x07", {}},
      {"\x1b]0;pwn\x1b\\", {}},
      {"\x1b]52;c;aGVsbG8=\x07x", {{'x', 45}}},
      {"\x1bP1$r0m\x1b\\x", {{'x', 45}}},        // DCS
      {"\x1b_Gi=1;OK\x1b\\x", {{'x', 45}}},     // APC
      {"\x1b^note\x1b\\x", {{'x', 45}}},        // PM
      {"\x1bXany text\x1b\\x", {{'x', 45}}},    // SOS
      {"\x1b]0;\xC3\xA8\xE2\x82\xAC\x07", {}},   // UTF-8 inside
      {"\x1b]0;a\rb\t\x7F\x01\x07x", {{'x', 45}}},  // control bytes inside
      {"\x1b]0;a\x18x", {{'x', 45}}},             // CAN cancels it
      {"\x1b]0;a\x1Ax", {{'x', 45}}},             // and so does SUB
      {"\x1b]0;a\x1b[A", {{0, 72, enhanced}}},    // any other Esc ends it and starts a key
      {"\x1b]0;a\x1b\x1b[A", {{0, 72, enhanced}}},
      {"\x1b]0;a\x1bx", {{'x', 45, alt}}},
      {"\x1b]0;pwn\x07\x1b]0;pwn\x07", {}},
      {"1\x1b]0;pwn\x07" "2", {{'1', 2}, {'2', 3}}},
      {"\x1b[200~1\x1b]0;pwn\x07" "2\x1b[201~", {{'1', 2}, {'2', 3}}},  // inside a paste as well
      {"\x1b[200~1\x1b]0;pwn\x1b[201~x", {{'1', 2}, {'x', 45}}},      // the paste's end ends it
  });
}

TEST(TerminalKeys, StringSequenceEndsAtItsSizeBound) {
  const std::string opener = "\x1b]52;c;";
  const std::string body(longest_string_sequence - (opener.size() - 2), 'A');
  SCOPED_TRACE("a string of " + std::to_string(longest_string_sequence) + " bytes");
  EXPECT_EQ(describe(decode(opener + body.substr(1) + "\x07x")), describe({{'x', 45}})) << "just short of the bound";
  EXPECT_EQ(describe(decode(opener + body + "x")), describe({{'x', 45}})) << "at the bound, what follows is keys";
  EXPECT_EQ(describe(decode(opener + body + "1", false, 4096)), describe({{'1', 2}}));
}

TEST(TerminalKeys, UnterminatedStringEndsAfterTheQuietTime) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  decoder.feed("\x1b]0;pwn", records);
  EXPECT_TRUE(records.empty());
  EXPECT_GT(decoder.quiet_time_ms(), 0) << "an unterminated string must not wait forever";
  decoder.expire(records);
  EXPECT_EQ(decoder.quiet_time_ms(), -1);
  decoder.feed("12\r", records);
  EXPECT_EQ(describe(presses(records)), describe({{'1', 2}, {'2', 3}, {13, 28}}));
}

TEST(TerminalKeys, X10MouseReportsAreDroppedWhole) {
  check_cases({
      {"\x1b[M !!x", {{'x', 45}}},
      {"\x1b[M`\xE0\xFFx", {{'x', 45}}},           // coordinates past 95 are raw high bytes
      {"\x1b[M#]0;x", {{';', 39}, {'x', 45}}},       // exactly three bytes
      {"\x1b[M \x1b[A", {{0, 72, enhanced}}},       // a cut-off report: the control byte is read afresh
      {"\x1b[M \r", {{13, 28}}},
      {"\x1b[200~1\x1b[M !!2\x1b[201~", {{'1', 2}, {'2', 3}}},
      {"\x1b[1;2Mx", {{'x', 45}}},                  // not a report of this form: nothing follows
  });
}

TEST(TerminalKeys, KeypadTypesDigitsAndOperators) {
  constexpr std::uint8_t digit_scans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  std::vector<std::string> bytes;  // the cases below point into these
  std::vector<Case> cases;
  bytes.reserve(20);
  for (int digit = 0; digit < 10; ++digit) {
    bytes.push_back(std::string("\x1bO") + static_cast<char>('p' + digit));  // the application keypad
    cases.push_back({bytes.back(), {{'0' + digit, digit_scans[digit]}}});
    bytes.push_back("\x1b[" + std::to_string(57399 + digit) + "u");  // the keyboard protocol
    cases.push_back({bytes.back(), {{'0' + digit, digit_scans[digit]}}});
  }
  const std::vector<Case> others = {
      {"\x1bOn", {{'.', 83}}},             {"\x1b[57409u", {{'.', 83}}},
      {"\x1bOo", {{'/', 53, enhanced}}},   {"\x1b[57410u", {{'/', 53, enhanced}}},
      {"\x1bOj", {{'*', 55}}},             {"\x1b[57411u", {{'*', 55}}},
      {"\x1bOm", {{'-', 74}}},             {"\x1b[57412u", {{'-', 74}}},
      {"\x1bOk", {{'+', 78}}},             {"\x1b[57413u", {{'+', 78}}},
      {"\x1bOl", {{',', 51}}},             {"\x1b[57416u", {{',', 51}}},
      {"\x1bOX", {{'=', 13}}},             {"\x1b[57415u", {{'=', 13}}},
      {"\x1bOM", {{13, 28, enhanced}}},    {"\x1b[57414u", {{13, 28, enhanced}}},
      {"\x1bO5M", {{10, 28, ctrl | enhanced}}},
      {"\x1b[57405;129u", {{'6', 77, modifier_num_lock}}},
      {"\x1b[57417u", {{0, 75}}},  // the keypad's arrows with Num Lock off
      {"\x1b[57427u", {{0, 76}}},
      // A coefficient typed on the keypad.
      {"\x1bOm\x1bOq\x1bOn\x1bOu\x1bOM", {{'-', 74}, {'1', 79}, {'.', 83}, {'5', 76}, {13, 28, enhanced}}},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  check_cases(cases);
}

TEST(TerminalKeys, ProgressiveKeyboardProtocolForms) {
  check_cases({
      {"\x1b[27u", {{27, 1}}},
      {"\x1b[27;5u", {{27, 1, ctrl}}},
      {"\x1b[91;5u", {{27, 1, ctrl}}},  // Ctrl+[ is Esc as well
      {"\x1b[13u", {{13, 28}}},
      {"\x1b[13;5u", {{10, 28, ctrl}}},  // Ctrl+Enter gives 10, as on a console: no end of line
      {"\x1b[57414;5u", {{10, 28, ctrl | enhanced}}},
      {"\x1b[27;5;13~", {{10, 28, ctrl}}},
      {"\x1b[9;2u", {{9, 15, shift}}},
      {"\x1b[127u", {{8, 14}}},
      {"\x1b[97;5u", {{1, 30, ctrl}}},
      {"\x1b[99;5:1u", {{3, 46, ctrl}}},  // event type after the colon
      {"\x1b[97;3u", {{'a', 30, alt}}},
      {"\x1b[97;4u", {{'A', 30, alt | shift}}},
      {"\x1b[49;4u", {{'!', 2, alt | shift}}},
      {"\x1b[97;67u", {{'a', 30, alt | modifier_caps_lock}}},
      {"\x1b[233;3u", {{0x82, 0, alt}}},  // Alt+é
      {"\x1b[57376u", {}},  // F13
      {"\x1b[57441;2u", {}},  // a lone Shift
  });
}

TEST(TerminalKeys, KeyboardProtocolReplyIsNoKey) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  EXPECT_FALSE(decoder.take_keyboard_protocol_reply());
  decoder.feed("x\x1b[?1", records);
  decoder.feed("u", records);
  EXPECT_EQ(describe(presses(records)), describe({{'x', 45}}));
  EXPECT_TRUE(decoder.take_keyboard_protocol_reply());
  EXPECT_FALSE(decoder.take_keyboard_protocol_reply()) << "the reply is taken once";
}

TEST(TerminalKeys, BracketedPasteArrivesAsTypedText) {
  check_cases({
      {"\x1b[200~12,5\x1b[201~", {{'1', 2}, {'2', 3}, {',', 51}, {'5', 6}}},
      {"\x1b[200~a\r\nb\nc\rd\x1b[201~", {{'a', 30}, {13, 28}, {'b', 48}, {13, 28}, {'c', 46}, {13, 28}, {'d', 32}}},
      {"\x1b[200~\ta\x01\x7F\x1b\x1b\x1b[A\x1bOAb\x1b[201~", {{'a', 30}, {'O', 24, shift}, {'A', 30, shift}, {'b', 48}}},
      {"\x1b[200~\xC3\xA8\x1b[201~\x1b[A", {{0x8A, 0}, {0, 72, enhanced}}},
      {"\x1b[200~\x1b[27u\x1b[201~\x1b[27u", {{27, 1}}},  // an Esc inside the paste is no key
      {"\x1b[201~x", {{'x', 45}}},                       // a stray end marker is dropped
  });
}

TEST(TerminalKeys, PasteWithoutEndMarkerEndsAfterItsQuietTime) {
  TerminalKeyDecoder decoder;
  std::vector<InputRecord> records;
  decoder.feed("\x1b[200~ab", records);
  EXPECT_TRUE(decoder.pasting());
  EXPECT_EQ(decoder.quiet_time_ms(), paste_quiet_time_ms);
  decoder.expire(records);
  EXPECT_FALSE(decoder.pasting());
  decoder.feed("\x1b", records);
  decoder.expire(records);
  EXPECT_EQ(describe(presses(records)), describe({{'a', 30}, {'b', 48}, {27, 1}})) << "Esc works again";
}

// A control byte inside a sequence is executed, its key typed, and the sequence goes on (ECMA-48);
// CAN and SUB cancel the sequence; Esc starts a new one.
TEST(TerminalKeys, ControlInsideASequenceIsExecutedAndTheSequenceGoesOn) {
  check_cases({
      {"\x1b[1\x05;2R", {{5, 18, ctrl}, {0, 61, shift}}},  // Ctrl+E, then Shift+F3: nothing typed as text
      {"\x1b[1\x05;5A", {{5, 18, ctrl}, {0, 72, ctrl | enhanced}}},
      {"\x1b[\t3~", {{9, 15}, {0, 83, enhanced}}},
      {"\x1bO\x01P", {{1, 30, ctrl}, {0, 59}}},
      {"\x1b[1;2\x07R", {{7, 34, ctrl}, {0, 61, shift}}},  // Ctrl+G (BEL) inside
      {"\x1b[1\x18;5A", {{';', 39}, {'5', 6}, {'A', 30, shift}}},  // cancelled: what follows is typed
      {"\x1b[1\x1a;5A", {{';', 39}, {'5', 6}, {'A', 30, shift}}},
  });
}

// A cursor position report is no function key: F1-F4 with modifiers carry 2 to 256 second,
// never 1 nor a number past the keyboard protocol's modifier bits.
TEST(TerminalKeys, CursorPositionReportsOfRowOneAreNoFunctionKeys) {
  check_cases({
      {"\x1b[1;1R", {}},
      {"\x1b[1;1P", {}},
      {"\x1b[1;256R", {{0, 61, shift | alt | ctrl | modifier_caps_lock | modifier_num_lock}}},  // every bit
      {"\x1b[1;257R", {}},
      {"\x1b[1;300R", {}},
      {"\x1b[1;5R", {{0, 61, ctrl}}},
      {"\x1b[1;2A", {{0, 72, shift | enhanced}}},
      {"\x1b[1;1Rx", {{'x', 45}}},
      {"\x1b[R", {{0, 61}}},
  });
}

// The program asks the keyboard protocol to tell keys apart, not for release or repeat events:
// a terminal that sends them anyway types nothing by them (a released Esc ends nothing).
TEST(TerminalKeys, KeyboardProtocolEventsNotAskedForAreDropped) {
  check_cases({
      {"\x1b[97;1:3u", {}},
      {"\x1b[97;1:2u", {}},
      {"\x1b[97;1:1u", {{'a', 30}}},
      {"\x1b[97;5:3u\x1b[98u", {{'b', 48}}},
      {"\x1b[27;1:3u", {}},
      {"\x1b[13;1:2u", {}},
      {"\x1b[1;1:3A", {}},
      {"\x1b[1;5:3R", {}},
      {"\x1b[3;1:3~", {}},
      {"\x1b[57414;1:3u", {}},
  });
}

// The shell's suspend key, in each form a terminal sends Ctrl+Z in, is no key but a request to
// stop; the keys around it keep their order, and Ctrl+C stays a key.
TEST(TerminalKeys, SuspendKeyIsARequestNotAKey) {
  const struct {
    std::string_view bytes;
    std::vector<Key> keys;
    bool suspends;
  } cases[] = {
      {"a\x1A" "b", {{'a', 30}, {'b', 48}}, true},
      {"\x1b[122;5u", {}, true},       // the keyboard protocol's Ctrl+Z
      {"\x1b[122;6u", {}, true},       // with Shift
      {"\x1b[27;5;122~", {}, true},    // xterm's modifyOtherKeys form
      {"\x1b\x1A", {}, true},          // with Alt
      {"\x03", {{3, 46, ctrl}}, false},
      {"\x1b[99;5u", {{3, 46, ctrl}}, false},
      {"z\x1b[122u", {{'z', 44}, {'z', 44}}, false},
      {"\x1b[200~1\x1A" "2\x1b[201~", {{'1', 2}, {'2', 3}}, false},  // pasted, it is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bytes " + printable(c.bytes));
    TerminalKeyDecoder decoder;
    decoder.set_suspend_character(0x1A);
    std::vector<InputRecord> records;
    decoder.feed(c.bytes, records);
    EXPECT_EQ(describe(presses(records)), describe(c.keys));
    EXPECT_EQ(decoder.take_suspend_request(), c.suspends);
    EXPECT_FALSE(decoder.take_suspend_request()) << "once";
  }
  // Another suspend key (stty susp ^Y) moves the request; none at all leaves Ctrl+Z a key.
  TerminalKeyDecoder decoder;
  decoder.set_suspend_character(0x19);
  std::vector<InputRecord> records;
  decoder.feed("\x1A\x19", records);
  EXPECT_EQ(describe(presses(records)), describe({{26, 44, ctrl}}));
  EXPECT_TRUE(decoder.take_suspend_request());
  decoder.set_suspend_character(std::nullopt);
  records.clear();
  decoder.feed("\x19", records);
  EXPECT_EQ(describe(presses(records)), describe({{25, 21, ctrl}}));
  EXPECT_FALSE(decoder.take_suspend_request());
}

// A number that does not fit is no key, whichever parameter holds it: not the fallback of an
// empty one (Home, or no modifiers), not a cut-off value.
TEST(TerminalKeys, SequencesWithNumbersTooLargeAreDropped) {
  check_cases({
      {"\x1b[99999999999999999999~", {}},
      {"\x1b[99999999999999999999~x", {{'x', 45}}},
      {"\x1b[2147483648~", {}},
      {"\x1b[2147483647~", {}},  // fits, and is no key either
      {"\x1b[1;99999999999999999999A", {}},
      {"\x1b[99999999999999999999;5A", {}},
      {"\x1b[99999999999999999999u", {}},
      {"\x1b[97;5:99999999999999999999u", {}},
      {"\x1b[27;5;99999999999999999999~", {}},
      {"\x1bO99999999999999999999P", {}},
  });
}

TEST(TerminalKeys, UnknownAndMalformedInputIsDroppedWhole) {
  check_cases({
      {"\x1b[1;2;3;4;5;6X", {}},
      {"\x1b[?1049h", {}},
      {"\x1b[?62;22c", {}},           // a device attributes reply
      {"\x1b[12;40R", {}},            // a cursor position report
      {"\x1b[<0;10;20M", {}},         // a mouse report
      {"\x1b[I\x1b[O", {}},           // focus in and out
      {"\x1b[ q", {}},                // intermediate byte
      {"\x1b[99~", {}},
      {"\x1b[2;5X", {}},
      {"\x1b[1;5\rx", {{13, 28}}},  // the control inside is executed and the sequence goes on: x ends it
      {"\x1b[1;5\x7F", {{8, 14}}},     // a byte that cannot continue the sequence is read afresh
      {"\x1b[1\x1b[B", {{0, 80, enhanced}}},
      {"\xFF\xFEx", {{'x', 45}}},
      {"\xC3x", {{'x', 45}}},
      {"\xC0\xAF", {}},               // overlong
      {"\xED\xA0\x80", {}},           // a surrogate
      {"\xBF", {}},
      {"\x1b[[Z", {}},
  });
  const std::string long_sequence = "\x1b[" + std::string(500, '1') + "Ax";
  EXPECT_EQ(describe(decode(long_sequence)), describe({{'x', 45}}));
}

}  // namespace
}  // namespace qv
