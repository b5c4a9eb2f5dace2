#pragma once
// The terminal's key decoder: the bytes a terminal sends for key presses (plain characters,
// UTF-8, control bytes, CSI and SS3 sequences, Esc-prefixed Alt keys, bracketed paste, the
// progressive keyboard protocol's CSI … u forms) become console key records with PC set-1 scan
// codes and modifier flags. What is no key (string sequences such as OSC and DCS, mouse
// reports, replies) is consumed whole and dropped. Pure logic: the caller reads the bytes and
// keeps the time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"

namespace qv {

// How long a lone Esc (or a cut-off sequence) may wait for the rest of its bytes: long enough
// for the bytes of one key to cross a slow link.
constexpr int escape_quiet_time_ms = 100;
// The longest string sequence (OSC, DCS, APC, PM, SOS) dropped whole; past it the string counts
// as ended and what follows is read as keys again.
constexpr std::size_t longest_string_sequence = std::size_t{1} << 20;
// How long a bracketed paste may pause before it counts as ended without its end marker.
constexpr int paste_quiet_time_ms = 500;

class TerminalKeyDecoder {
 public:
  // Decodes the bytes; every key press is appended as its press record and its release record.
  void feed(std::string_view bytes, std::vector<InputRecord>& keys);
  // Milliseconds of silence after which expire() is due; -1 when no sequence is pending, so an
  // idle wait needs no timeout at all.
  int quiet_time_ms() const;
  // The quiet time passed without bytes: a lone Esc is the Esc key, Esc with one byte that could
  // open a sequence ([, O, ], P, _, ^, X) is that byte with Alt, anything cut off is dropped.
  void expire(std::vector<InputRecord>& keys);
  // True once after the terminal answered the keyboard protocol query (CSI ? flags u).
  bool take_keyboard_protocol_reply();
  // The control character that suspends the program (the shell's suspend key, Ctrl+Z as a rule):
  // typed with Ctrl, in any of the terminal's forms, it gives no key but a suspend request.
  void set_suspend_character(std::optional<std::uint8_t> character) { suspend_character_ = character; }
  // True once after the suspend key was typed.
  bool take_suspend_request();
  bool pasting() const { return pasting_; }

 private:
  enum class State { ground, escape, escape_escape, csi, ss3, linux_function, string, string_escape, mouse, utf8 };

  void take(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_ground(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_escaped(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_escape_escape(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_string(std::uint8_t byte);
  void take_string_escape(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_mouse(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_sequence_byte(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_utf8(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_pasted(std::uint8_t byte, bool after_cr, std::vector<InputRecord>& keys);
  void start_sequence(State state);
  void start_utf8(std::uint8_t byte, bool alt);
  void finish_csi(std::uint8_t final_byte, std::vector<InputRecord>& keys);
  void finish_ss3(std::uint8_t final_byte, std::vector<InputRecord>& keys);
  // Alt when an extra Esc came before the sequence.
  std::uint32_t alt_prefix_modifier() const;

  State state_ = State::ground;
  bool pasting_ = false;
  bool paste_after_cr_ = false;  // a pasted CR LF is one Enter
  bool protocol_reply_ = false;
  std::optional<std::uint8_t> suspend_character_;
  bool suspend_requested_ = false;
  // The CSI or SS3 sequence being collected.
  std::string parameters_;
  bool has_intermediate_ = false;
  bool too_long_ = false;
  bool alt_prefixed_ = false;  // an extra Esc came first: the key it gives is an Alt key
  // The string sequence being dropped: the byte that opened it and how long it is so far.
  std::uint8_t string_opener_ = 0;
  std::size_t string_length_ = 0;
  int mouse_bytes_missing_ = 0;
  // The UTF-8 character being collected.
  std::array<char, 4> utf8_bytes_{};
  int utf8_collected_ = 0;
  int utf8_length_ = 0;
  bool utf8_alt_ = false;
};

// A key press as the decoder gives it: the character (0 for keys without one), its set-1 scan
// code and the modifier flags.
InputRecord key_press(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers = 0);

}  // namespace qv
