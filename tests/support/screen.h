#pragma once
// Readable screens and typed keys for tests on the in-memory console.
//
// A screen dump has one line per row. A marker such as "[7]" (foreground 7 on black) or "[15/1]"
// (foreground 15 on background 1) opens the row and stands wherever the attribute changes;
// the blanks at the end of a row are dropped and take the attribute of the row's last marker.
// "[[" is a literal "[", "\\" a backslash, "²" the byte 253 and "\xNN" any other byte outside 32-126.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory_console.h"
#include "platform/pc_keyboard.h"

namespace qv::test {

std::string row_dump(const MemoryConsole& console, int y);
std::string screen_dump(const MemoryConsole& console);
// Code page 850 bytes as a screen dump shows them in a row, without colours.
std::string dumped_text(std::string_view bytes);
// The dump of a screen that shows `rows` from the top and then blank rows dumped as `blank_row`.
std::string expected_screen(const std::vector<std::string>& rows, int total_rows = 25,
                            const std::string& blank_row = "[7]");

// A press and its release of the key that types `character` on a US keyboard: letters and the
// shifted symbols with Shift, '\r' as Enter, '\x1b' as Esc, '\b' as Backspace, '\t' as Tab.
void type_char(MemoryConsole& console, std::uint8_t character);
void type_text(MemoryConsole& console, std::string_view text);
// The text and then Enter.
void type_line(MemoryConsole& console, std::string_view text);
void press_enter(MemoryConsole& console);
void press_escape(MemoryConsole& console);
void press_backspace(MemoryConsole& console);
// A key that gives no character (function keys, arrows): press and release.
void press_extended(MemoryConsole& console, std::uint16_t scan_code, std::uint32_t modifiers = 0);

}  // namespace qv::test
