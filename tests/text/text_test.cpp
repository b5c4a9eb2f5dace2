/*
 * Checks the Text helpers byte by byte: joining, building a single character, 1-based slicing,
 * non-rescanning replacement with its length limit, blank trimming and exact comparison. Texts
 * with NUL bytes are built with explicit lengths so the NULs stay inside.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "text/run_time_error.h"

namespace qv {
namespace {

TEST(Text, ConcatJoinsAndKeepsNulBytes) {
  EXPECT_EQ(concat("", ""), "");
  // 29 characters plus one makes 30, and code_at finds the last one at index 29, so its indexes
  // start at 0.
  const Text title = concat("Scomposizione del trinomio ax", char_text(253));
  ASSERT_EQ(title.size(), 30u);
  EXPECT_EQ(code_at(title, 29), 253);
  EXPECT_EQ(concat(Text("a\0b", 3), "c"), Text("a\0bc", 4));
}

TEST(Text, CharTextTakesTheLowEightBits) {
  // -1 gives empty text, but -3 gives code 253 and 256 gives a NUL.
  EXPECT_EQ(char_text(-1), "");
  EXPECT_EQ(char_text(27), "\x1b");
  EXPECT_EQ(char_text(256), Text(1, '\0'));
  EXPECT_EQ(char_text(-3), char_text(253));
  EXPECT_TRUE(texts_equal(char_text(27), Text(1, 27)));
}

TEST(Text, MidText) {
  struct Case {
    Text source;
    std::int32_t start, length;
    Text expected;
  };
  // A negative start counts from the end, -1 being the last character; start 0, or a start past
  // either end, gives empty text.
  const Case cases[] = {
      {"a", 1, 2, "a"},      {"", 1, 2, ""},          {"abcde", 6, 1, ""},  {"abcde", 2, 3, "bcd"},
      {"abcde", 0, 3, ""},   {"abcde", -1, 1, "e"},   {"abcde", -5, 2, "ab"}, {"abcde", -6, 2, ""},
      {"abcde", 3, 0, ""},   {"abcde", 4, 100, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mid_text(\"" + c.source + "\", " + std::to_string(c.start) + ", " + std::to_string(c.length) + ")");
    EXPECT_EQ(mid_text(c.source, c.start, c.length), c.expected);
  }
}

TEST(Text, ReplaceAllFindsNonOverlappingOccurrencesAndNeverRescans) {
  struct Case {
    Text source, pattern, replacement, expected;
  };
  // Scanning resumes after each match, so "---" with "--" gives "+-".
  const Case cases[] = {
      {"+-+-", "+-", "-", "--"}, {"--", "--", "+", "+"},  {"---", "--", "+", "+-"},
      {"(1x", "(1x", "(x", "(x"}, {"(1x+(1x", "(1x", "(x", "(x+(x"}, {"aaa", "aa", "b", "ba"},
      {"ab", "abc", "x", "ab"},  {"ab", "", "x", "ab"},    {"", "a", "x", ""},
      {"abcabc", "b", "", "acac"}, {"aXa", "x", "y", "aXa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("replace_all(\"" + c.source + "\", \"" + c.pattern + "\", \"" + c.replacement + "\")");
    EXPECT_EQ(replace_all(c.source, c.pattern, c.replacement), c.expected);
  }
}

TEST(Text, ReplaceAllRefusesAResultPastTheLengthLimit) {
  clear_run_time_error();
  const Text source(70000, 'a');
  const Text huge(40000, 'b');  // 70000 x 40000 characters would pass 2^31 - 1
  // 70000 × 40000 is 2.8e9, over 2^31 - 1, so the result is empty and the error is set.
  EXPECT_EQ(replace_all(source, "a", huge), "");
  EXPECT_EQ(last_run_time_error(), run_time_error_out_of_range);
}

TEST(Text, TrimsRemoveOnlyBlanks) {
  EXPECT_EQ(trim_leading_blanks(" 5"), "5");
  EXPECT_EQ(trim_trailing_blanks("5"), "5");
  EXPECT_EQ(trim_leading_blanks("   "), "");
  EXPECT_EQ(trim_trailing_blanks("   "), "");
  EXPECT_EQ(trim_leading_blanks("\t5"), "\t5");
  // Only spaces are removed; a tab or NUL stops trimming.
  EXPECT_EQ(trim_trailing_blanks(Text(" 5 \0 ", 5)), Text(" 5 \0", 4));
}

TEST(Text, TextsEqualComparesEveryByte) {
  EXPECT_TRUE(texts_equal("1(", "1("));
  EXPECT_FALSE(texts_equal("1(", "1"));
  EXPECT_FALSE(texts_equal("a", "A"));
  EXPECT_TRUE(texts_equal("", ""));
  EXPECT_FALSE(texts_equal("a ", "a"));
}

}  // namespace
}  // namespace qv
