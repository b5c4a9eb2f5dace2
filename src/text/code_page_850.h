#pragma once
// The one place that knows the console's code page 850 and UTF-8: each cell byte's glyph on a
// Unicode terminal, the byte a typed or pasted Unicode character stands for, and UTF-8 both ways.
#include <cstddef>
#include <cstdint>
#include <limits>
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

// The superscript two, the square of the title and the result lines.
constexpr std::uint8_t cp850_superscript_two = 253;

// Appends the UTF-8 encoding of a Unicode scalar value (U+FFFD for anything else).
void append_utf8(std::string& out, char32_t code_point);
// A text of code page 850 bytes in UTF-8, every byte as its glyph; whole glyphs only, none past
// `longest` bytes.
std::string cp850_to_utf8(std::string_view text, std::size_t longest = std::numeric_limits<std::size_t>::max());

// How many bytes the UTF-8 character that `lead` opens has: 1-4, or 0 for a byte that opens
// none (a continuation byte, or one that only an overlong form or a value past U+10FFFF opens).
int utf8_length(std::uint8_t lead);
// The Unicode scalar value that `bytes` encode as exactly one UTF-8 character; none for
// anything else: cut off, followed by more, overlong, a surrogate or past U+10FFFF.
std::optional<char32_t> decode_utf8(std::string_view bytes);

}  // namespace qv
