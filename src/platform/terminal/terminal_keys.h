#pragma once
// The terminal's key decoder: the bytes a terminal sends for key presses (plain characters,
// UTF-8, control bytes, CSI and SS3 sequences, Esc-prefixed Alt keys, bracketed paste, the
// progressive keyboard protocol's CSI … u forms) become console key records with PC set-1 scan
// codes and modifier flags. Pure logic: the caller reads the bytes and keeps the time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"

namespace qv {

// How long a lone Esc (or a cut-off sequence) may wait for the rest of its bytes.
constexpr int escape_quiet_time_ms = 40;
// How long a bracketed paste may pause before it counts as ended without its end marker.
constexpr int paste_quiet_time_ms = 500;

class TerminalKeyDecoder {
 public:
  // Decodes the bytes; every key press is appended as its press record and its release record.
  void feed(std::string_view bytes, std::vector<InputRecord>& keys);
  // Milliseconds of silence after which expire() is due; -1 when no sequence is pending, so an
  // idle wait needs no timeout at all.
  int quiet_time_ms() const;
  // The quiet time passed without bytes: a lone Esc is the Esc key, a cut-off sequence is dropped.
  void expire(std::vector<InputRecord>& keys);
  // True once after the terminal answered the keyboard protocol query (CSI ? flags u).
  bool take_keyboard_protocol_reply();
  bool pasting() const { return pasting_; }

 private:
  enum class State { ground, escape, csi, ss3, linux_function, utf8 };

  void take(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_ground(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_escaped(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_sequence_byte(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_utf8(std::uint8_t byte, std::vector<InputRecord>& keys);
  void take_pasted(std::uint8_t byte, bool after_cr, std::vector<InputRecord>& keys);
  void start_sequence(State state);
  void start_utf8(std::uint8_t byte, bool alt);
  void finish_csi(std::uint8_t final_byte, std::vector<InputRecord>& keys);
  void finish_ss3(std::uint8_t final_byte, std::vector<InputRecord>& keys);

  State state_ = State::ground;
  bool pasting_ = false;
  bool paste_after_cr_ = false;  // a pasted CR LF is one Enter
  bool protocol_reply_ = false;
  // The CSI or SS3 sequence being collected.
  std::string parameters_;
  bool has_intermediate_ = false;
  bool too_long_ = false;
  // The UTF-8 character being collected.
  char32_t code_point_ = 0;
  int utf8_missing_ = 0;
  int utf8_length_ = 0;
  bool utf8_alt_ = false;
};

// A key press as the decoder gives it: the character (0 for keys without one), its set-1 scan
// code and the modifier flags.
InputRecord key_press(std::uint8_t character, std::uint16_t scan_code, std::uint32_t modifiers = 0);

}  // namespace qv
