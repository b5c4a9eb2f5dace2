#include "text/code_page_850.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace qv {
namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(byte));
    out += buffer;
  }
  return out;
}

// An independent UTF-8 reader for the round trip: one well-formed character, or U+FFFF.
char32_t decode_one(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || bytes.size() != length) return 0xFFFF;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0xFFFF;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

TEST(CodePage850, EveryByteRoundTripsThroughItsUtf8Glyph) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const std::string_view utf8 = cp850_glyph_utf8(static_cast<std::uint8_t>(byte));
    const char32_t glyph = decode_one(utf8);
    ASSERT_NE(glyph, 0xFFFFu) << hex(utf8);
    EXPECT_EQ(glyph, cp850_glyph(static_cast<std::uint8_t>(byte)));
    // No glyph is a C0 or C1 control or DEL: no cell byte ever acts on the terminal.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph <= 0x9F)) << hex(utf8);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph shared with another byte: " << hex(utf8);
    const auto back = cp850_byte(glyph);
    ASSERT_TRUE(back.has_value()) << hex(utf8);
    EXPECT_EQ(*back, byte);
  }
}

TEST(CodePage850, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {253, "\xC2\xB2"},      // ² of every header line
      {'A', "A"},             {' ', " "},           {'~', "~"},
      {1, "\xE2\x98\xBA"},    // ☺
      {3, "\xE2\x99\xA5"},    // ♥
      {13, "\xE2\x99\xAA"},   // ♪, not a carriage return
      {10, "\xE2\x97\x99"},   // ◙, not a line feed
      {27, "\xE2\x86\x90"},   // ←, not Esc
      {127, "\xE2\x8C\x82"},  // ⌂
      {0x80, "\xC3\x87"},     // Ç
      {0x85, "\xC3\xA0"},     // à
      {0x8A, "\xC3\xA8"},     // è
      {0x82, "\xC3\xA9"},     // é
      {0x8D, "\xC3\xAC"},     // ì
      {0x95, "\xC3\xB2"},     // ò
      {0x97, "\xC3\xB9"},     // ù
      {0xB3, "\xE2\x94\x82"}, // │
      {0xC4, "\xE2\x94\x80"}, // ─
      {0xDB, "\xE2\x96\x88"}, // █
      {0xF4, "\xC2\xB6"},     // ¶
      {0xF5, "\xC2\xA7"},     // §
      {0xFF, "\xC2\xA0"},     // no-break space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(hex(cp850_glyph_utf8(c.byte)), hex(c.utf8));
  }
}

TEST(CodePage850, TypedCharactersFindTheirByte) {
  EXPECT_EQ(cp850_byte(U'è'), 0x8A);
  EXPECT_EQ(cp850_byte(U'²'), 253);
  EXPECT_EQ(cp850_byte(0x00AD), 240);  // the soft hyphen that byte 240 stands for
  EXPECT_EQ(cp850_byte(U'a'), 'a');
  EXPECT_FALSE(cp850_byte(U'€').has_value());
  EXPECT_FALSE(cp850_byte(0x4E2D).has_value());
  EXPECT_FALSE(cp850_byte(0x1F600).has_value());
}

TEST(CodePage850, Utf8Encoding) {
  struct Case {
    char32_t code_point;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0xE8, "\xC3\xA8"},
      {0x7FF, "\xDF\xBF"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"},   // a surrogate is no scalar value
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utf8(out, c.code_point);
    EXPECT_EQ(hex(out), hex(c.utf8)) << "U+" << std::hex << static_cast<unsigned>(c.code_point);
  }
}

TEST(CodePage850, TextsBecomeUtf8GlyphByGlyph) {
  EXPECT_EQ(hex(cp850_to_utf8("x\xFD+1")), hex("x\xC2\xB2+1"));
  EXPECT_EQ(hex(cp850_to_utf8(std::string_view("\r\0\x1b", 3))), hex("\xE2\x99\xAA\xE2\x80\x87\xE2\x86\x90"));
  EXPECT_EQ(cp850_to_utf8(""), "");
  // A bound keeps whole glyphs only: ² is two bytes, ♪ three.
  EXPECT_EQ(hex(cp850_to_utf8("\xFD\xFD", 4)), hex("\xC2\xB2\xC2\xB2"));
  EXPECT_EQ(hex(cp850_to_utf8("\xFD\xFD", 3)), hex("\xC2\xB2"));
  EXPECT_EQ(hex(cp850_to_utf8("a\r", 3)), hex("a"));
  EXPECT_EQ(cp850_to_utf8("abc", 0), "");
}

TEST(CodePage850, Utf8DecodingTakesExactlyOneScalarValue) {
  struct Case {
    std::string_view bytes;
    std::optional<char32_t> code_point;
  };
  const Case cases[] = {
      {"A", U'A'},
      {std::string_view("\0", 1), 0},
      {"\x7F", 0x7F},
      {"\xC2\x80", 0x80},                  // the shortest of each length
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\x9F\xBF", 0xD7FF},            // just below the surrogates
      {"\xEE\x80\x80", 0xE000},            // just above them
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},     // the last scalar value
      {"\xC3\xA8", 0xE8},                   // è
      // Overlong forms.
      {"\xC0\x80", std::nullopt},
      {"\xC1\xBF", std::nullopt},
      {"\xE0\x80\x80", std::nullopt},
      {"\xE0\x9F\xBF", std::nullopt},
      {"\xF0\x80\x80\x80", std::nullopt},
      {"\xF0\x8F\xBF\xBF", std::nullopt},
      // Surrogates.
      {"\xED\xA0\x80", std::nullopt},
      {"\xED\xBF\xBF", std::nullopt},
      // Past U+10FFFF.
      {"\xF4\x90\x80\x80", std::nullopt},
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\xF7\xBF\xBF\xBF", std::nullopt},
      // Cut off, followed by more, or broken.
      {"", std::nullopt},
      {"\xC3", std::nullopt},
      {"\xE2\x82", std::nullopt},
      {"\xF0\x9F\x98", std::nullopt},
      {"ab", std::nullopt},
      {"\xC3\xA8x", std::nullopt},
      {"\xC3\xA8\x80", std::nullopt},
      {"\x80", std::nullopt},
      {"\xBF", std::nullopt},
      {"\xC3\x41", std::nullopt},
      {"\xE2\x28\xA1", std::nullopt},
      {"\xE2\x82\xC0", std::nullopt},
      {"\xFE", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bytes " + hex(c.bytes));
    EXPECT_EQ(decode_utf8(c.bytes), c.code_point);
  }
}

// A reader of bytes as they arrive takes utf8_length's word for how many to wait for: a lead
// byte must open exactly the length of the characters it can begin, and one that begins none
// must open nothing.
TEST(CodePage850, Utf8LengthOpensExactlyTheCharactersThatDecode) {
  for (int lead = 0; lead < 256; ++lead) {
    int decodable_length = 0;
    for (int length = 1; length <= 4; ++length) {
      for (int second = 0x80; second <= 0xBF; ++second) {
        std::string bytes(1, static_cast<char>(lead));
        if (length > 1) bytes += static_cast<char>(second);
        bytes.append(static_cast<std::size_t>(std::max(0, length - 2)), '\x80');
        if (decode_utf8(bytes)) decodable_length = length;
      }
    }
    EXPECT_EQ(utf8_length(static_cast<std::uint8_t>(lead)), decodable_length) << "lead byte " << lead;
  }
}

}  // namespace
}  // namespace qv
