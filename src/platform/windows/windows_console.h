#pragma once
// The console device and the console window on the Windows console API (kernel32, user32).
#include <windows.h>

#include "platform/console_device.h"
#include "platform/windows/console_window_search.h"

namespace qv {

// The handles the program works on, found at start-up.
struct WindowsConsoleHandles {
  HANDLE screen_output = INVALID_HANDLE_VALUE;    // standard output when it is a console, else standard error
  HANDLE standard_output = INVALID_HANDLE_VALUE;  // second place to read the cursor shape from
  HANDLE keyboard = INVALID_HANDLE_VALUE;         // the console input itself ("CONIN$")
};

// Opens the console's handles and sets their modes: screen output 3 (processed, wrap at the end
// of a line), standard input and keyboard 0 (raw key events, Ctrl+C a key like any other); a
// Ctrl+C event that a console raises all the same is ignored.
WindowsConsoleHandles open_console_handles();

class WindowsConsole final : public ConsoleDevice {
 public:
  explicit WindowsConsole(const WindowsConsoleHandles& handles) : handles_(handles) {}

  bool buffer_info(BufferInfo& info) override;
  void write_row(Coord at, const Cell* cells, int count) override;
  void scroll_up(Cell fill) override;
  void fill_characters(std::uint8_t character, int count, Coord from) override;
  void fill_attributes(std::uint8_t attribute, int count, Coord from) override;
  bool set_cursor_position(Coord position) override;
  void set_text_attribute(std::uint8_t attribute) override;
  bool cursor_shape(CursorShape& shape) override;
  void set_cursor_shape(CursorShape shape) override;
  Text title() override;
  void set_title(const Text& title) override;
  bool set_buffer_size(int columns, int rows) override;
  bool set_window(Rect window) override;
  bool peek_input(InputRecord& record) override;
  bool remove_input() override;
  bool wait_for_input() override;

 private:
  WindowsConsoleHandles handles_;
};

// The platform identifier of GetVersionExA (VER_PLATFORM_WIN32_NT on every current Windows).
DWORD windows_platform_id();

// The desktop window that shows the console, found by its marked title.
class WindowsConsoleWindow final : public ConsoleWindowFrame, private WindowSearchDesktop {
 public:
  explicit WindowsConsoleWindow(DWORD platform_id) : platform_id_(platform_id), search_(*this) {}

  bool hold_place() override;
  void freeze_painting() override;
  void restore_place() override;
  void pause() override;
  bool window_change_is_reliable() override;

 private:
  Text console_title(std::size_t room) override;
  void set_console_title(const Text& title) override;
  void sleep_milliseconds(int milliseconds) override;
  WindowId find_window_by_title(const Text& title) override;

  HWND window() const { return reinterpret_cast<HWND>(window_); }

  DWORD platform_id_;
  ConsoleWindowSearch search_;
  WindowId window_ = no_window;
  RECT place_{};
};

}  // namespace qv
