#pragma once
// The one place that knows the console's code page 850: each cell byte's glyph on a Unicode
// terminal, and the byte a typed or pasted Unicode character stands for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The glyph that shows the byte: bytes 0-31 and 127 have picture glyphs (☺☻♥… ⌂), so no byte
// ever acts as a terminal control, and every byte has its own glyph, one cell wide.
char32_t cp850_glyph(std::uint8_t byte);
// The same glyph encoded as UTF-8.
std::string_view cp850_glyph_utf8(std::uint8_t byte);
// The byte whose glyph is the character; none when code page 850 has no such character.
std::optional<std::uint8_t> cp850_byte(char32_t code_point);

// Appends the UTF-8 encoding of a Unicode scalar value (U+FFFD for anything else).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace qv
