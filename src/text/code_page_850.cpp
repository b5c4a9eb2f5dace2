/*
 * Maps each of the 256 code page 850 bytes to one Unicode glyph and back, and encodes and decodes
 * UTF-8. The tables are built once, on first use, as function-local statics. glyph_table comes
 * from the two constant arrays plus ASCII, utf8_table from glyph_table through append_utf8, and
 * reverse_table from the same pairs sorted by glyph for binary search. cp850_to_utf8 looks each
 * byte up in utf8_table, while utf8_length and decode_utf8 check a single character strictly.
 */
#include "text/code_page_850.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

namespace {

// Glyphs of the bytes 0-31 and 128-255. Byte 0 shows blank (figure space), 20 and 21 take
// look-alikes of ¶ and § because 244 and 245 are the real ones, and 240 (a soft hyphen,
// invisible on many terminals) shows as a hyphen, so that every byte stays visible and unique.
constexpr std::array<char32_t, 32> low_glyphs = {
    0x2007, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x204B, 0x2E39,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Glyphs of bytes 128-255, indexed by byte - 128.
constexpr std::array<char32_t, 128> high_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x2010, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t house_glyph = 0x2302;  // byte 127
constexpr char32_t soft_hyphen = 0x00AD;  // what byte 240 really is; typed, it still gives 240

// Bytes 32-126 are their own ASCII code points; byte 127 and the two array ranges take their
// picture glyphs.
std::array<char32_t, 256> all_glyphs() {
  std::array<char32_t, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 32) glyphs[byte] = low_glyphs[byte];
    else if (byte == 127) glyphs[byte] = house_glyph;
    else if (byte < 128) glyphs[byte] = static_cast<char32_t>(byte);
    else glyphs[byte] = high_glyphs[byte - 128];
  }
  return glyphs;
}

// Initialisation of a function-local static runs once, even with several threads, so every caller
// shares one table.
const std::array<char32_t, 256>& glyph_table() {
  static const std::array<char32_t, 256> table = all_glyphs();
  return table;
}

const std::array<std::string, 256>& utf8_table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> encoded;
    for (int byte = 0; byte < 256; ++byte) append_utf8(encoded[byte], glyph_table()[byte]);
    return encoded;
  }();
  return table;
}

// Sorted (glyph, byte) pairs for the reverse look-up.
const std::array<std::pair<char32_t, std::uint8_t>, 256>& reverse_table() {
  static const std::array<std::pair<char32_t, std::uint8_t>, 256> table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> pairs;
    for (int byte = 0; byte < 256; ++byte) pairs[byte] = {glyph_table()[byte], static_cast<std::uint8_t>(byte)};
    // Pairs sort by glyph first, then by byte, which is the order the lower_bound in cp850_byte
    // relies on.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

}  // namespace

char32_t cp850_glyph(std::uint8_t byte) { return glyph_table()[byte]; }

std::string_view cp850_glyph_utf8(std::uint8_t byte) { return utf8_table()[byte]; }

std::optional<std::uint8_t> cp850_byte(char32_t code_point) {
  if (code_point == soft_hyphen) return std::uint8_t{240};
  const auto& table = reverse_table();
  // Searching with byte 0 as the second key lands on the first pair whose glyph is not less than
  // code_point; the check below rejects a glyph that is absent.
  const auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{code_point, 0});
  if (found == table.end() || found->first != code_point) return std::nullopt;
  return found->second;
}

void append_utf8(std::string& out, char32_t code_point) {
  // Surrogates and values past U+10FFFF are not scalar values, so they go out as U+FFFD, three
  // bytes.
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (surrogate || code_point > 0x10FFFF) code_point = 0xFFFD;
  // Example: U+00E9 is below 0x800, giving 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string cp850_to_utf8(std::string_view text, std::size_t longest) {
  std::string utf8;
  for (const char byte : text) {
    const std::string_view glyph = cp850_glyph_utf8(static_cast<std::uint8_t>(byte));
    // Comparing with longest minus the size so far cannot overflow, because utf8 never grows past
    // longest. A glyph that would cross the limit ends the text rather than being cut
    // mid-character; with the default limit every byte goes in.
    if (glyph.size() > longest - utf8.size()) break;
    utf8 += glyph;
  }
  return utf8;
}

int utf8_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const int length = utf8_length(lead);
  // The view must hold exactly one character: a shorter one is cut off, a longer one has trailing
  // bytes.
  if (length == 0 || bytes.size() != static_cast<std::size_t>(length)) return std::nullopt;
  // Indexed by length; entry 0 is never used, because length 0 has already returned.
  constexpr std::uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = lead & lead_bits[length];
  for (const char next : bytes.substr(1)) {
    const auto byte = static_cast<std::uint8_t>(next);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  // The smallest value each length may carry. Example: E0 80 80 decodes to 0, below 0x800, so that
  // overlong form is rejected; ED A0 80 decodes to 0xD800 and fails as a surrogate.
  constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < shortest[length] || code_point > 0x10FFFF || surrogate) return std::nullopt;
  return code_point;
}

}  // namespace qv
