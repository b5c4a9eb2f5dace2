/*
 * Tests text_to_number. It skips leading blanks, tabs and line feeds, takes an optional sign and a
 * decimal mantissa keeping 18 significant digits, then an E or D exponent; '&' instead starts a
 * hex, octal or binary literal with optional width suffixes. Parsing stops at the first character
 * that does not fit, and whatever was read so far is the value. Decimal results past the top of
 * the range become ±2^127, and those past the bottom become 0. Integers are also sent through
 * number_text and back, and, where long double is the x87 type, decimals are compared with
 * strtold.
 */
#include "number/text_to_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "support/extended_values.h"
#include "support/x87_reference.h"
#include "number/number_text.h"

namespace qv {
namespace {

using test::times_power_of_two;

// Overflow gives this finite 2^127, not an infinity.
constexpr Extended overflow_value = times_power_of_two(1, 127);  // 170141183460469231731687303715884105728

// 10^n for n > 19, exact up to 10^27: 5^n x 2^n.
constexpr Extended ten_to_21 = times_power_of_two(476837158203125, 21);
// 5^23 = 11920928955078125 fits in 64 bits, so this power is exact.
constexpr Extended ten_to_23 = times_power_of_two(11920928955078125, 23);

struct Case {
  Text text;
  Extended expected;
};

// Shows the bytes of a typed text, control characters in hex.
std::string shown(const Text& text) {
  // Printable ASCII is copied as is; every other byte, NUL included, shows as \xHH.
  std::string shown = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      static const char digits[] = "0123456789ABCDEF";
      shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
  }
  return shown + "\"";
}

// Each case is traced by its escaped text, so a failing input with control bytes stays readable.
void expect_numbers(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(shown(c->text));
    EXPECT_EQ(text_to_number(c->text), c->expected);
  }
}

// Parsing ends at the first unfitting character: "12abc" gives 12, "1,5" and "1 000" give 1, and
// "1.2.3" gives 1.2. An exponent letter with no digits after it is ignored. 1234567890123456789
// loses its 19th digit to the 18-digit limit.
TEST(TextToNumber, DecimalExamples) {
  const Case cases[] = {
      {"", 0},
      {" 12", 12},
      {"-3.5", Extended(-35) / 10},
      {"1e3", 1000},
      {"1d2", 100},
      {"1.5D+1", 15},
      {"2E-2", Extended(2) / 100},
      {".5", Extended(1) / 2},
      {"-.25", Extended(-1) / 4},
      {"5.", 5},
      {"007", 7},
      {"+7", 7},
      {"12abc", 12},
      {"1,5", 1},
      {"1 000", 1},
      {"1.2.3", Extended(12) / 10},
      {"1e", 1},
      {"e5", 0},
      {"--5", 0},
      {"- 5", 0},
      {"1234567890123456789", 1234567890123456780},
      {"1e5000", overflow_value},
      {"-1e5000", -overflow_value},
      {"1e-5000", 0},
      {"\t\n 42", 42},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// A bare '&' reads octal. A digit outside the radix ends the literal, so "&B102" gives 2. From
// these cases, four hex digits read as signed 16 bits (&HFFFF is -1), while a fifth written digit,
// even a leading zero, or a '&' suffix widens the result (&H0FFFF and &HFFFF& give 65535). Eight
// hex digits read as signed 32 bits.
TEST(TextToNumber, RadixExamples) {
  const Case cases[] = {
      {"&H1F", 31},       {"&hff", 255},           {"&O17", 15},          {"&17", 15},
      {"&B101", 5},       {"&B102", 2},            {"&9", 0},             {"&HFFFF", -1},
      {"&H8000", -32768}, {"&H0FFFF", 65535},      {"&HFFFF&", 65535},    {"&HFFFF?", 65535},
      {"&H10000", 65536}, {"&HFFFFFFFF", -1},      {"&HFFFFFFFF&&", 4294967295},
      {"&H10000000000000000", 0},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// Carriage return, vertical tab, form feed, NUL and '_' are not skipped, so a number behind them
// reads as 0. Text is built with an explicit length so an embedded NUL stays in the string and
// ends the number there.
TEST(TextToNumber, OnlyBlanksTabsAndLineFeedsAreSkipped) {
  const Case cases[] = {
      {"   ", 0}, {"\t-7", -7}, {"\n\n8", 8}, {"\r42", 0}, {"\v42", 0}, {"\f42", 0},
      {Text("\0" "5", 2), 0}, {Text("1\0" "2", 3), 1}, {"_5", 0}, {"  &H10", 16},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// With no digit in the mantissa the result is 0, even when an exponent follows.
TEST(TextToNumber, MantissaWithoutDigitsGivesZero) {
  const Case cases[] = {
      {"abc", 0}, {".", 0}, {".e5", 0}, {"-.", 0}, {"+", 0}, {"-", 0}, {"+-5", 0}, {"..5", 0}, {"-e5", 0},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// Digits after the 18th are dropped without rounding, and leading zeros do not count toward the
// 18.
TEST(TextToNumber, EighteenSignificantDigitsAreKeptAndTheRestTruncated) {
  const Case cases[] = {
      {"1999999999999999999", 1999999999999999990},                      // truncated, not rounded up
      {"123456789012345678999", Extended(123456789012345678) * 1000},
      {"0.0012", Extended(12) / 10000},                                                  // leading zeros are not significant
      {"0000000000000000000000001.5", Extended(3) / 2},
      {"0.000123456789012345678999", Extended(123456789012345678) / ten_to_21},
      {"123456789.012345678999", Extended(123456789012345678) / 1000000000},
      {"999999999999999999", 999999999999999999},
      {"-100000000000000000000000", -ten_to_23},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// E or D in either case starts the exponent. A malformed sign or a missing digit leaves the
// exponent unused, and a second point or letter ends it.
TEST(TextToNumber, ExponentLettersSignsAndCap) {
  const Case cases[] = {
      {"1d-2", Extended(1) / 100},   {"1D2", 100},          {"1E+2", 100},       {"5e-1", Extended(1) / 2},   {"1e+", 1},
      {"1e-", 1},        {"1ex", 1},            {"1E5x", 100000},    {"1e00003", 1000}, {"1e+-3", 1},
      {"1e3.5", 1000},   {"1e3e4", 1000},       {"0e9999", 0},       {"-0e5000", 0},    {"0.000e-7000", 0},
      {"1e4932", overflow_value},               {"-1e4932", -overflow_value},
      {"1e70000", overflow_value},              {"1e-70000", 0},     {"1e9999999999999999999999", overflow_value},
      {"0.01e-4932", 0},                        {"99999e4928", overflow_value},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

TEST(TextToNumber, LimitsOfTheDecimalRange) {
  // Just inside the upper limit: finite and close to the true value.
  const Extended near_top = text_to_number("99999999999999999999e4912");  // P + E = 4932
  EXPECT_LT(abs(near_top), test::infinity);
#ifdef QV_X87_LONG_DOUBLE
  EXPECT_LT(std::fabs(x87::native(near_top) / 1e4932L - 1), 1e-17L);
  EXPECT_LT(std::fabs(x87::native(text_to_number("9.99e4931")) / 9.99e4931L - 1), 0x1p-60L);
#endif
  // Just inside the lower limit the result is subnormal, but not zero.
  for (const char* text : {"1e-4932", "1e-4933", "10e-4934", "0.1e-4931", "-1e-4933"}) {
    SCOPED_TRACE(text);
    const Extended value = text_to_number(text);
    EXPECT_NE(value, 0);
    EXPECT_LT(abs(value), test::smallest_normal);
  }
  // Long runs of digits move P far out without any overflow of the scan.
  EXPECT_EQ(text_to_number("1" + std::string(4932, '0')), overflow_value);
  EXPECT_EQ(text_to_number(std::string(10000, '9')), overflow_value);
  EXPECT_EQ(text_to_number("-." + std::string(9999, '0') + "1"), 0);
  // The 4920 zeros after the point make P = -4920, and with E = 4921 the value is 0.1×10^1 = 1.
  EXPECT_EQ(text_to_number("." + std::string(4920, '0') + "1e4921"), 1);  // P = -4920
  EXPECT_EQ(text_to_number("1" + std::string(4930, '0') + "e-4930"), 1);
  // The exponent stops at 9999 even where the point position would bring the value back in range.
  EXPECT_EQ(text_to_number("." + std::string(5999, '0') + "1e10500"), text_to_number("1e3999"));
  EXPECT_EQ(text_to_number("-." + std::string(5999, '0') + "1e99999999999999999999"), -text_to_number("1e3999"));
}

// A sign before '&' makes the whole text read as 0. Up to two '?' suffixes keep 65535, and from
// these cases a 64-bit pattern that is negative as signed reads as 0 with '?'. Literals needing
// more than 64 significant bits give 0, while leading zeros never count toward that limit.
TEST(TextToNumber, RadixWidthsAndSuffixes) {
  const Case cases[] = {
      {"&", 0},
      {"&H", 0},
      {"&B2", 0},
      {"&Hg", 0},
      {"&b101", 5},
      {"&Q17", 15},
      {"&o17", 15},
      {"&q8", 0},
      {"&HaBc", 2748},
      {"&H1Fz", 31},
      {"-&H1", 0},  // a sign cannot stand before a radix literal
      {"&H7FFF", 32767},
      {"&H8000&", 32768},
      {"&HFFFF%", -1},
      {"&HFFFF??", 65535},
      {"&HFFFF???", 65535},
      {"&HFFFF&x", 65535},
      {"&HFFFF&&&", 65535},
      {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648LL},
      {"&H0FFFFFFFF", 4294967295},
      {"&HFFFFFFFFFFFFFFFF", -1},
      {"&H8000000000000000", std::numeric_limits<std::int64_t>::min()},
      {"&HFFFFFFFFFFFFFFFF?", 0},
      {"&H7FFFFFFFFFFFFFFF?", std::numeric_limits<std::int64_t>::max()},
      {"&H00000000000000000000001", 1},  // leading zeros never fill the 64 bits
      {"&O1777777777777777777777", -1},  // 64 bits exactly
      {"&O2000000000000000000000", 0},   // 65 bits
      {"&B" + std::string(64, '1'), -1},
      {"&B1" + std::string(64, '0'), 0},
      {"&H1FFFFFFFFFFFFFFFF", 0},        // the lost bit is set while the kept ones are too
      {"&H123456789ABCDEF01", 0},
      {"&O3777777777777777777777", 0},
      {"&B11" + std::string(63, '1'), 0},
      {"&H123456789", 4886718345},
  };
  expect_numbers(std::begin(cases), std::end(cases));
}

// Integers of at most 15 digits survive the trip to text and back exactly.
TEST(TextToNumber, IntegersRoundTripThroughNumberText) {
  // Boundary integers around each power of ten are collected in both signs. Those of 10^15 and
  // above are left out, since number_text writes them in exponent form with rounding.
  std::vector<std::int64_t> integers = {0, 999999999999999, -999999999999999};
  std::int64_t power = 1;
  for (int digits = 1; digits <= 15; ++digits, power *= 10) {
    for (std::int64_t v : {power, power - 1, power + 1, power * 10 - 1, power * 5}) {
      if (v < 1000000000000000) integers.insert(integers.end(), {v, -v});
    }
  }
  std::mt19937_64 random(2024);
  power = 1;
  for (int digits = 1; digits <= 15; ++digits, power *= 10) {
    // Draws with exactly `digits` digits, from 10^(digits−1) to 10^digits − 1.
    std::uniform_int_distribution<std::int64_t> draw(power, power * 10 - 1);  // exactly `digits` digits
    for (int i = 0; i < 1000; ++i) integers.push_back((i % 2 ? -1 : 1) * draw(random));
  }
  for (std::int64_t v : integers) {
    const Extended value = v;
    const Text text = number_text(value);
    // ASSERT stops at the first failing value, whose text is shown escaped.
    ASSERT_EQ(text_to_number(text), value) << v << " -> " << shown(text);
  }
}

#ifdef QV_X87_LONG_DOUBLE
// With at most 18 digits and a power of ten between -27 and 27 the one rounding gives
// the correctly rounded value, which the C library also computes.
TEST(TextToNumber, ShortDecimalsMatchTheCLibraryExactly) {
  // Up to 18 digits with the point anywhere, including before the first or after the last digit,
  // and exponents of ±9. The power applied to the digit integer therefore stays within -27 to 9.
  std::mt19937_64 random(99);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 18), exponent(-9, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string digits;
    const int n = length(random);
    for (int d = 0; d < n; ++d) digits += static_cast<char>('0' + digit(random));
    // The point goes after 0 to n digits, so ".123" and "123." both occur.
    const int point = static_cast<int>(random() % static_cast<unsigned>(n + 1));
    const std::string text = (i % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point) + "e" +
                             std::to_string(exponent(random));
    SCOPED_TRACE(text);
    // The result must equal strtold's correctly rounded value bit for bit.
    ASSERT_EQ(text_to_number(text), x87::software(std::strtold(text.c_str(), nullptr)));
  }
}

TEST(TextToNumber, LargeExponentsStayCloseToTheCLibrary) {
  // 18-digit integers from 1 to 10^18, with exponents across nearly the whole range, only need to
  // agree with strtold to a ratio within 2^-60.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> exponent(-4900, 4900);
  for (int i = 0; i < 5000; ++i) {
    const std::string text = std::to_string(random() % 1000000000000000000ull + 1) + "e" + std::to_string(exponent(random));
    SCOPED_TRACE(text);
    const long double reference = std::strtold(text.c_str(), nullptr);
    ASSERT_LT(std::fabs(x87::native(text_to_number(text)) / reference - 1), 0x1p-60L);
  }
}
#endif

}  // namespace
}  // namespace qv
