#include "platform/windows/windows_console.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <optional>
#include <string>

#include "text/code_page_850.h"

namespace qv {

namespace {

// Output mode: control characters processed, the cursor wraps at a line's end.
constexpr DWORD screen_output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
// Input mode: no line input, no echo, no processed input, no window or mouse events.
constexpr DWORD raw_input_mode = 0;
// Room for any title the console keeps.
constexpr DWORD title_room = 1024;
// The pause older consoles need between size changes.
constexpr DWORD pause_milliseconds = 250;

// Ctrl+C is a key like any other. Where a console raises a Ctrl+C event all the same (wine's on a
// terminal leaves the terminal's interrupt key on, whatever the input mode), the event ends nothing.
BOOL WINAPI ignore_ctrl_c(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Console coordinates are 16-bit: anything outside that range is clamped, never wrapped.
SHORT coordinate(int value) { return static_cast<SHORT>(std::clamp(value, SHRT_MIN, SHRT_MAX)); }

COORD console_coord(Coord at) { return COORD{coordinate(at.x), coordinate(at.y)}; }

// Cells, fills, the title and keys go through the console's wide-character functions and the
// code page 850 table, so the glyphs do not depend on the code page the console is set to.
WCHAR glyph(std::uint8_t byte) { return static_cast<WCHAR>(cp850_glyph(byte)); }  // every glyph is in the BMP

std::wstring glyphs(const Text& text) {
  std::wstring wide;
  for (char byte : text) wide.push_back(glyph(static_cast<std::uint8_t>(byte)));
  return wide;
}

// A title character that code page 850 lacks reads back as "?", as the byte functions give it.
Text title_text(const WCHAR* wide, std::size_t length) {
  Text text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(cp850_byte(wide[i]).value_or('?')));
  return text;
}

// The byte a key's character stands for: ASCII, control characters included, as it is; any
// other character by its glyph, never a control byte's picture.
std::optional<std::uint8_t> typed_byte(WCHAR character) {
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  const std::optional<std::uint8_t> byte = cp850_byte(character);
  if (!byte || *byte < 0x20) return std::nullopt;
  return byte;
}

CHAR_INFO char_info(Cell cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = glyph(cell.character);
  info.Attributes = cell.attribute;
  return info;
}

// The device interface's event kinds and modifier flags are the console API's own values, so
// input records pass through unchanged.
static_assert(input_event_key == KEY_EVENT && input_event_mouse == MOUSE_EVENT &&
              input_event_window_size == WINDOW_BUFFER_SIZE_EVENT && input_event_menu == MENU_EVENT &&
              input_event_focus == FOCUS_EVENT);
static_assert(modifier_right_alt == RIGHT_ALT_PRESSED && modifier_left_alt == LEFT_ALT_PRESSED &&
              modifier_right_ctrl == RIGHT_CTRL_PRESSED && modifier_left_ctrl == LEFT_CTRL_PRESSED &&
              modifier_shift == SHIFT_PRESSED && modifier_num_lock == NUMLOCK_ON &&
              modifier_scroll_lock == SCROLLLOCK_ON && modifier_caps_lock == CAPSLOCK_ON &&
              modifier_enhanced_key == ENHANCED_KEY);

// False for a key event whose character has no byte: it is no key, except with Alt held, where
// the key counts by its scan code alone (AltGr+E gives the euro sign on some layouts).
bool input_record(const INPUT_RECORD& source, InputRecord& record) {
  record = InputRecord{};
  record.kind = source.EventType;
  if (source.EventType != KEY_EVENT) return true;
  const KEY_EVENT_RECORD& key = source.Event.KeyEvent;
  record.key.key_down = key.bKeyDown != FALSE;
  record.key.repeat_count = key.wRepeatCount;
  record.key.virtual_key = key.wVirtualKeyCode;
  record.key.scan_code = key.wVirtualScanCode;
  record.key.modifiers = key.dwControlKeyState;
  const std::optional<std::uint8_t> byte = typed_byte(key.uChar.UnicodeChar);
  if (byte) {
    record.key.character = *byte;
    return true;
  }
  const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  return alt && key.wVirtualScanCode != 0;
}

bool read_cursor_info(HANDLE handle, CursorShape& shape) {
  CONSOLE_CURSOR_INFO info{};
  if (!GetConsoleCursorInfo(handle, &info) || info.dwSize == 0) return false;
  shape = CursorShape{static_cast<int>(info.dwSize), info.bVisible != FALSE};
  return true;
}

// At most `room` characters of the console's title (it ends at a NUL character).
Text read_console_title(std::size_t room) {
  std::array<WCHAR, title_room + 1> buffer{};
  const std::size_t length_room = std::min<std::size_t>(room, title_room);
  GetConsoleTitleW(buffer.data(), static_cast<DWORD>(length_room + 1));
  return title_text(buffer.data(), wcsnlen(buffer.data(), length_room));
}

void write_console_title(const Text& title) { SetConsoleTitleW(glyphs(title).c_str()); }

}  // namespace

WindowsConsoleHandles open_console_handles() {
  const HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE standard_input = GetStdHandle(STD_INPUT_HANDLE);
  WindowsConsoleHandles handles;
  handles.standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  handles.screen_output = is_console(handles.standard_output) ? handles.standard_output : standard_error;
  // The console input itself, whatever standard input is: keys never come from a redirected file.
  // Write access too, without which some consoles (wine's) refuse to set its mode.
  handles.keyboard =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  SetConsoleMode(handles.screen_output, screen_output_mode);
  SetConsoleMode(standard_input, raw_input_mode);
  // Also through the handle the keys are read from: raw keys even when standard input is a file.
  SetConsoleMode(handles.keyboard, raw_input_mode);
  // A first look at the queue: wine's console on a terminal takes the terminal out of line mode
  // only then, and an Enter typed before would come as a line feed.
  INPUT_RECORD first{};
  DWORD count = 0;
  PeekConsoleInputW(handles.keyboard, &first, 1, &count);
  SetConsoleCtrlHandler(ignore_ctrl_c, TRUE);
  return handles;
}

bool WindowsConsole::buffer_info(BufferInfo& info) {
  CONSOLE_SCREEN_BUFFER_INFO console{};
  if (!GetConsoleScreenBufferInfo(handles_.screen_output, &console)) return false;
  info.columns = console.dwSize.X;
  info.rows = console.dwSize.Y;
  info.cursor = Coord{console.dwCursorPosition.X, console.dwCursorPosition.Y};
  info.window = Rect{console.srWindow.Left, console.srWindow.Top, console.srWindow.Right, console.srWindow.Bottom};
  return true;
}

void WindowsConsole::write_row(Coord at, const Cell* cells, int count) {
  // The run is copied through a small array on the stack: output allocates nothing.
  std::array<CHAR_INFO, 256> run;
  const int run_room = static_cast<int>(run.size());
  for (int done = 0; done < count && at.x + done <= SHRT_MAX; done += run_room) {
    const int length = std::min(count - done, run_room);
    std::transform(cells + done, cells + done + length, run.begin(), char_info);
    SMALL_RECT target{coordinate(at.x + done), coordinate(at.y), coordinate(at.x + done + length - 1), coordinate(at.y)};
    WriteConsoleOutputW(handles_.screen_output, run.data(), COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &target);
  }
}

void WindowsConsole::scroll_up(Cell fill) {
  BufferInfo info;
  if (!buffer_info(info)) return;
  const SMALL_RECT source{0, 1, coordinate(info.columns - 1), coordinate(info.rows - 1)};
  const CHAR_INFO blank = char_info(fill);
  ScrollConsoleScreenBufferW(handles_.screen_output, &source, nullptr, COORD{0, 0}, &blank);
}

void WindowsConsole::fill_characters(std::uint8_t character, int count, Coord from) {
  if (count <= 0) return;
  DWORD written = 0;
  FillConsoleOutputCharacterW(handles_.screen_output, glyph(character), static_cast<DWORD>(count),
                              console_coord(from), &written);
}

void WindowsConsole::fill_attributes(std::uint8_t attribute, int count, Coord from) {
  if (count <= 0) return;
  DWORD written = 0;
  FillConsoleOutputAttribute(handles_.screen_output, attribute, static_cast<DWORD>(count), console_coord(from),
                             &written);
}

bool WindowsConsole::set_cursor_position(Coord position) {
  return SetConsoleCursorPosition(handles_.screen_output, console_coord(position)) != 0;
}

void WindowsConsole::set_text_attribute(std::uint8_t attribute) {
  SetConsoleTextAttribute(handles_.screen_output, attribute);
}

bool WindowsConsole::cursor_shape(CursorShape& shape) {
  return read_cursor_info(handles_.screen_output, shape) || read_cursor_info(handles_.standard_output, shape);
}

void WindowsConsole::set_cursor_shape(CursorShape shape) {
  const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(std::clamp(shape.size, 1, 100)), shape.visible ? TRUE : FALSE};
  SetConsoleCursorInfo(handles_.screen_output, &info);
}

Text WindowsConsole::title() { return read_console_title(title_room); }

void WindowsConsole::set_title(const Text& title) { write_console_title(title); }

bool WindowsConsole::set_buffer_size(int columns, int rows) {
  if (columns <= 0 || rows <= 0 || columns > SHRT_MAX || rows > SHRT_MAX) return false;
  return SetConsoleScreenBufferSize(handles_.screen_output, COORD{coordinate(columns), coordinate(rows)}) != 0;
}

bool WindowsConsole::set_window(Rect window) {
  const SMALL_RECT rectangle{coordinate(window.left), coordinate(window.top), coordinate(window.right),
                             coordinate(window.bottom)};
  return SetConsoleWindowInfo(handles_.screen_output, TRUE, &rectangle) != 0;
}

bool WindowsConsole::peek_input(InputRecord& record) {
  INPUT_RECORD source{};
  DWORD count = 0;
  while (PeekConsoleInputW(handles_.keyboard, &source, 1, &count) && count != 0) {
    if (input_record(source, record)) return true;
    if (!remove_input()) return false;
  }
  return false;
}

bool WindowsConsole::remove_input() {
  // ReadConsoleInputA would block on an empty queue.
  DWORD queued = 0;
  if (!GetNumberOfConsoleInputEvents(handles_.keyboard, &queued) || queued == 0) return false;
  INPUT_RECORD removed{};
  DWORD count = 0;
  return ReadConsoleInputW(handles_.keyboard, &removed, 1, &count) && count == 1;
}

bool WindowsConsole::wait_for_input() {
  // INVALID_HANDLE_VALUE is also the process's own pseudo-handle: waiting on it would never end.
  if (handles_.keyboard == INVALID_HANDLE_VALUE) return false;
  return WaitForSingleObject(handles_.keyboard, INFINITE) == WAIT_OBJECT_0;
}

DWORD windows_platform_id() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return VER_PLATFORM_WIN32_NT;
  return version.dwPlatformId;
}

bool WindowsConsoleWindow::hold_place() {
  window_ = search_.find_console_window();
  return window_ != no_window && GetWindowRect(window(), &place_);
}

void WindowsConsoleWindow::freeze_painting() { LockWindowUpdate(window()); }

void WindowsConsoleWindow::restore_place() {
  SetWindowPos(window(), nullptr, place_.left, place_.top, place_.right - place_.left, place_.bottom - place_.top,
               SWP_NOZORDER);
  LockWindowUpdate(nullptr);
}

void WindowsConsoleWindow::pause() {
  if (!window_change_is_reliable()) Sleep(pause_milliseconds);
}

bool WindowsConsoleWindow::window_change_is_reliable() { return platform_id_ == VER_PLATFORM_WIN32_NT; }

Text WindowsConsoleWindow::console_title(std::size_t room) { return read_console_title(room); }

void WindowsConsoleWindow::set_console_title(const Text& title) { write_console_title(title); }

void WindowsConsoleWindow::sleep_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

WindowId WindowsConsoleWindow::find_window_by_title(const Text& title) {
  return reinterpret_cast<WindowId>(FindWindowW(nullptr, glyphs(title).c_str()));
}

}  // namespace qv
