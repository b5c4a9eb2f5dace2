#pragma once
// The console device on a POSIX terminal (Linux, macOS): an in-memory console is the model that
// every screen call changes; frames of it are drawn on the terminal, and the terminal's key bytes
// become its input records. Raw keys come from the controlling terminal, also when standard
// input is redirected; the shell's suspend key (Ctrl+Z) stops the program as at a prompt. The
// terminal is put back as it was when the program ends, also by a signal, and while it is stopped.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_console.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_screen.h"

namespace qv {

struct TerminalStreams {
  int keyboard = -1;  // the controlling terminal, opened by us, non-blocking
  int screen = -1;    // standard output, else standard error, else the controlling terminal
  bool screen_opened = false;  // the screen descriptor is ours to close
};

// Finds the streams; false, with nothing left open, when the process has no terminal at all.
bool open_terminal_streams(TerminalStreams& streams);

// The terminal's size in cells; 80 × 25 when it cannot tell.
TerminalSize terminal_size(int descriptor);

// How the nearest terminal erases, from the environment's TERM, STY (set inside GNU screen) and
// TMUX (inside tmux); null for a variable that is not set. GNU screen erases in its own default
// colours unless told otherwise; it is the nearest when its session is set and either TERM
// names one of its entries or no tmux session was started inside it.
Erasing terminal_erasing(const char* term, const char* screen_session, const char* tmux_session);

// Whether the nearest terminal pushes the whole screen into its scrollback when it is erased,
// from VTE_VERSION (set by the terminals built on VTE, which do) and the multiplexer variables:
// tmux and GNU screen inherit VTE_VERSION from the terminal they were started in, but keep
// their own scrollback rules. A null pointer is a variable that is not set.
bool erasing_keeps_the_screen_in_scrollback(const char* vte_version, const char* term, const char* screen_session,
                                            const char* tmux_session);

class PosixTerminal final : public ConsoleDevice {
 public:
  // Takes the streams over: raw keys, bracketed paste, the keyboard protocol query, signal handlers.
  explicit PosixTerminal(TerminalStreams streams);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Sends the last frame and puts the terminal back: its modes, default colours, visible cursor,
  // paste and keyboard protocol off, the shell's next line where the program's cursor stands
  // (the row below when that is inside a row), the screen left as it is. Once only.
  void restore();

  bool buffer_info(BufferInfo& info) override { return model_.buffer_info(info); }
  void write_row(Coord at, const Cell* cells, int count) override;
  void scroll_up(Cell fill) override;
  void fill_characters(std::uint8_t character, int count, Coord from) override;
  void fill_attributes(std::uint8_t attribute, int count, Coord from) override;
  bool set_cursor_position(Coord position) override { return model_.set_cursor_position(position); }
  void set_text_attribute(std::uint8_t attribute) override { model_.set_text_attribute(attribute); }
  bool cursor_shape(CursorShape& shape) override { return model_.cursor_shape(shape); }
  void set_cursor_shape(CursorShape shape) override { model_.set_cursor_shape(shape); }
  Text title() override { return model_.title(); }
  void set_title(const Text& title) override { model_.set_title(title); }
  bool set_buffer_size(int columns, int rows) override { return model_.set_buffer_size(columns, rows); }
  bool set_window(Rect window) override { return model_.set_window(window); }
  bool peek_input(InputRecord& record) override;
  bool remove_input() override { return model_.remove_input(); }
  bool wait_for_input() override;

  const MemoryConsole& model() const { return model_; }

 private:
  PosixTerminal(TerminalStreams streams, TerminalSize size);
  // Blocks until key bytes, a resize or continue signal, or the end of a quiet time.
  void wait_for_keys_or_signals();
  void present();
  void present_if_due();
  // A resize or a continue since the last frame: the next one fits the terminal as it is now.
  void apply_pending_signals();
  bool read_keys();  // true when bytes came
  void take_bytes(const char* bytes, std::size_t count);
  // The suspend key was typed: stops the program as SIGTSTP does.
  void suspend();
  // Sends the outgoing bytes in one write.
  void flush();
  // The bytes the signal handlers send on leaving and re-entering the terminal.
  void publish_exit_bytes();

  TerminalStreams streams_;
  MemoryConsole model_;
  TerminalScreen screen_;
  TerminalKeyDecoder decoder_;
  std::vector<InputRecord> decoded_;
  bool keyboard_gone_ = false;
  bool screen_gone_ = false;
  bool protocol_pushed_ = false;
  bool restored_ = false;
  std::string outgoing_;
  std::string published_hand_over_;
  // When the model first changed after the last frame; none when the terminal shows it all.
  std::optional<std::chrono::steady_clock::time_point> changed_since_;
};

}  // namespace qv
