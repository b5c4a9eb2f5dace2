/*
 * Tests the decimal number functions on the extended type. They cover the power-of-ten tables,
 * scale_by_ten_power's rounding and range ends, number_text's fifteen-digit rounding and its
 * choice between plain and exponent layouts, and integer_text. Most tests compare fixed
 * expectations. One test compares random values against the C library's 18-digit rounding, cut to
 * 15 digits by the same sixteenth-digit rule.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "text/power_of_ten.h"

namespace qv {
namespace {

using limits = std::numeric_limits<extended>;

// An extended real from its stored fields, for values no literal can spell.
extended from_fields(std::uint16_t sign_and_exponent, std::uint64_t significand) {
  // The buffer is zero-filled, so any bytes past the ten stored ones stay zero.
  unsigned char bytes[sizeof(extended)] = {};
  std::memcpy(bytes, &significand, sizeof(significand));
  std::memcpy(bytes + 8, &sign_and_exponent, sizeof(sign_and_exponent));
  extended value;
  std::memcpy(&value, bytes, sizeof(extended));
  return value;
}

// Twenty-one significant digits are enough to tell apart neighbouring 64-bit-significand values in
// failure traces.
std::string describe(extended value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
  return buffer;
}

TEST(PowerOfTen, TablesHoldTheNearestExtendedReals) {
  // Nearest 64-bit-significand values of 10^(8*2^b), worked out in exact rational arithmetic.
  const extended nearest[] = {
      0xBEBC200000000000p-37L, 0x8E1BC9BF04000000p-10L, 0x9DC5ADA82B70B59Ep+43L, 0xC2781F49FFCFA6D5p+149L,
      0x93BA47C980E98CE0p+362L, 0xAA7EEBFB9DF9DE8Ep+787L, 0xE319A0AEA60E91C7p+1637L, 0xC976758681750C17p+3338L,
      0x9E8B3B5DC53D5DE5p+6740L, 0xC46052028A20979Bp+13543L,
  };
  for (std::size_t b = 0; b < large_powers_of_ten.size(); ++b) {
    // 8 << b is the exponent 8·2^b; for example b = 3 gives 10^64.
    SCOPED_TRACE("10^" + std::to_string(8 << b));
    EXPECT_EQ(large_powers_of_ten[b], nearest[b]);
  }
  // The small table must hold exactly 10^0 through 10^7, each entry ten times the one before.
  std::uint32_t power = 1;
  for (std::uint32_t entry : small_powers_of_ten) {
    EXPECT_EQ(entry, power);
    power *= 10;
  }
}

TEST(ScaleByTenPower, SmallPowersRoundOnce) {
  // Up to 10^27 the powers are exact, so the one product or quotient is the correctly rounded value.
  struct Case {
    extended value;
    std::int16_t p;
    extended expected;
  };
  // The 18-digit value 999999999999999999 is below 2^63, so it is exact in the 64-bit significand,
  // and dividing by the exact 10^17 rounds only once.
  const Case cases[] = {
      {1, 0, 1},          {7, 1, 70},          {3, 20, 3e20L},       {1, 27, 1e27L},     {123456789, 9, 123456789e9L},
      {1, -1, 0.1L},      {2, -2, 0.02L},      {1, -27, 1e-27L},     {12, -1, 1.2L},     {-5, 3, -5000},
      {1, 15, 1e15L},     {5, -16, 5e-16L},    {999999999999999999.0L, -17, 9.99999999999999999L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.value) + " x 10^" + std::to_string(c.p));
    EXPECT_EQ(scale_by_ten_power(c.value, c.p), c.expected);
  }
}

TEST(ScaleByTenPower, LargePowersStayWithinAFewUnitsInTheLastPlace) {
  // A step of 7 meets every residue modulo 8, so each small-table entry is combined with the large
  // powers across the whole range.
  for (int p = -4950; p <= 4932; p += 7) {
    SCOPED_TRACE("10^" + std::to_string(p));
    const extended reference = std::strtold(("1e" + std::to_string(p)).c_str(), nullptr);  // correctly rounded
    const extended scaled = scale_by_ten_power(1, static_cast<std::int16_t>(p));
    // The smallest normal value is about 3.36e-4932, so 10^p for p at or below -4932 is subnormal
    // and has too few significand bits for a relative check.
    if (p < -4931) {
      EXPECT_GT(scaled, 0);  // subnormal: only the order of magnitude is kept
      continue;
    }
    // A relative error below 2^-60 allows at most about eight units in the last place of a 64-bit
    // significand.
    EXPECT_LT(std::fabs(scaled / reference - 1), 0x1p-60L);
  }
}

TEST(ScaleByTenPower, PowersBeyondTheRangeEndInInfinityOrZeroWithoutHanging) {
  // 32767 needs seven passes of 10^4096 before the table takes the rest, so this also checks that
  // the loop ends.
  EXPECT_EQ(scale_by_ten_power(1, 32767), limits::infinity());
  EXPECT_EQ(scale_by_ten_power(1, -32768), 0);
  EXPECT_EQ(scale_by_ten_power(0, 32767), 0);
  // An intermediate that dips far below 1 must still come back to the same result as scaling 1 by
  // 10^4000 directly.
  EXPECT_EQ(scale_by_ten_power(1e-4000L, 8000), scale_by_ten_power(1, 4000));
}

struct TextCase {
  extended value;
  const char* text;
};

void expect_texts(const TextCase* begin, const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(describe(c->value));
    EXPECT_EQ(number_text(c->value), c->text);
  }
}

// Plain layout holds while the digits fit in fifteen places. 1e-15 needs fifteen places after the
// point, while 1e-16 needs sixteen and switches to exponent form.
TEST(NumberText, WorkedExamples) {
  const TextCase cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {100, " 100"},
      {2147483647, " 2147483647"},
      {-2147483648.0L, "-2147483648"},
      {999999999999999, " 999999999999999"},
      {1e15L, " 1E+15"},
      {1234567890123456, " 1.23456789012346E+15"},
      {1e20L, " 1E+20"},
      {0.5L, " .5"},
      {-0.25L, "-.25"},
      {1.5e-7L, " .00000015"},
      {1e-15L, " .000000000000001"},
      {1e-16L, " 1E-16"},
      {1.5e-15L, " 1.5E-15"},
      {123.456L, " 123.456"},
      {1.0L / 3, " .333333333333333"},
      {2.0L / 3, " .666666666666667"},
      {-7.0L / 3, "-2.33333333333333"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, SpecialValues) {
  const TextCase cases[] = {
      {-0.0L, " 0"},
      {limits::denorm_min(), " 0"},
      {-limits::denorm_min(), " 0"},
      {limits::min() / 2, " 0"},
      {limits::quiet_NaN(), " 0"},
      {-limits::quiet_NaN(), " 0"},
      {limits::signaling_NaN(), " 0"},
      {limits::infinity(), " 9.99999999999999E+998"},
      {-limits::infinity(), "-9.99999999999999E+998"},
      // Only the top 16 significand bits are looked at: this NaN passes for an infinity.
      {from_fields(0x7FFF, 0x8000000000000001ull), " 9.99999999999999E+998"},
      // An unnormal (integer bit clear) is no valid operand; it shows as zero.
      {from_fields(0x3FFF, 0x4000000000000000ull), " 0"},
      {limits::max(), " 1.18973149535723E+4932"},
      {-limits::min(), "-3.36210314311209E-4932"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, RoundsToFifteenDigitsByTheSixteenthAlone) {
  const TextCase cases[] = {
      {0.99999999999999995L, " 1"},
      {9.999999999999999L, " 10"},
      {-99999999999999.99L, "-100000000000000"},
      {999999999999999.9L, " 1E+15"},
      {1.000000000000005L, " 1"},
      {1.000000000000015L, " 1.00000000000002"},
      {1.0000000000000051L, " 1"},
      {1.0000000000000049L, " 1"},
      {1.0000000000000061L, " 1.00000000000001"},
      {0.1234567890123456L, " .123456789012346"},
      {0.01234567890123456L, " 1.23456789012346E-2"},
      {0.0125L, " .0125"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberText, LayoutSwitchesToExponentFormByDigitCount) {
  const TextCase cases[] = {
      {123456789012345, " 123456789012345"},
      {12345678901234.5L, " 12345678901234.5"},
      {1.5L, " 1.5"},
      {0.000000000000012L, " .000000000000012"},
      {0.0000000000000123L, " 1.23E-14"},
      {0.00123L, " .00123"},
      {1e-100L, " 1E-100"},
      {2.5e300L, " 2.5E+300"},
      {-1.23456789012346e-4000L, "-1.23456789012346E-4000"},
      {-1.23456789012346e4000L, "-1.23456789012346E+4000"},
  };
  expect_texts(std::begin(cases), std::end(cases));
  // 23 characters: sign, one digit, point, fourteen digits and "E-4000".
  EXPECT_EQ(number_text(-1.23456789012346e-4000L).size(), 23u);  // the longest text there is
}

TEST(NumberText, IntegersBelowTenToTheFifteenAreWrittenInFull) {
  // A fixed seed keeps every run drawing the same integers.
  std::mt19937_64 random(1505);
  for (int digits = 1; digits <= 15; ++digits) {
    std::int64_t top = 1;
    for (int d = 0; d < digits; ++d) top *= 10;
    std::uniform_int_distribution<std::int64_t> draw(top / 10, top - 1);
    for (int i = 0; i < 200; ++i) {
      // The first two draws of each width use the largest value, such as 999 for three digits,
      // first positive then negative. After that the sign alternates.
      const std::int64_t integer = (i % 2 ? -1 : 1) * (i < 2 ? top - 1 : draw(random));
      SCOPED_TRACE(integer);
      EXPECT_EQ(number_text(static_cast<extended>(integer)), (integer < 0 ? "" : " ") + std::to_string(integer));
    }
  }
}

// The reference: the exact value rounded once to 18 digits by the C library, then cut to 15
// by the 16th digit; close calls near a 16th-digit boundary are skipped, since an 18-digit
// scaling may be a unit off in its last place.
bool fifteen_digit_reference(extended value, std::string& reference) {
  char buffer[64];
  // The output has one digit, a point, seventeen digits, 'e' at index 19, and the signed exponent
  // from index 20.
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));  // d.ddddddddddddddddde+X
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 17);
  const int exponent = std::atoi(buffer + 20);
  const int tail = std::stoi(digits.substr(15, 3));
  // The last three of the eighteen digits (positions 16–18) are checked here. Tails from 495 to
  // 605 are skipped, which covers the cases where one unit of error in the 18th digit would move
  // the 16th digit into or out of 5, such as 499 against 500 or 599 against 600.
  if (tail >= 495 && tail <= 605) return false;
  std::uint64_t fifteen = std::stoull(digits.substr(0, 15));
  if (digits[15] > '5' || (digits[15] == '5' && fifteen % 2 == 1)) ++fifteen;
  reference = std::to_string(fifteen) + "e" + std::to_string(exponent - 14 + (fifteen == 1000000000000000ull));
  return true;
}

TEST(NumberText, RandomValuesMatchTheCLibraryRoundedToFifteenDigits) {
  std::mt19937_64 random(4242);
  std::uniform_int_distribution<int> binary_exponent(-16382, 16383);
  std::uniform_int_distribution<int> small_exponent(-70, 70);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Setting the top bit gives a normal significand, so the value lies in [2^exponent,
    // 2^(exponent+1)).
    const std::uint64_t significand = random() | (1ull << 63);
    // Odd draws span the whole exponent range. Even draws stay near 1, so the plain layouts are
    // exercised as well.
    const int exponent = i % 2 ? binary_exponent(random) : small_exponent(random);
    const extended value = (i % 3 ? 1 : -1) * std::ldexp(static_cast<extended>(significand), exponent - 63);
    std::string reference;
    if (!fifteen_digit_reference(value, reference)) continue;
    ++compared;
    const Text text = number_text(value);
    SCOPED_TRACE(describe(value) + " -> " + text);
    ASSERT_LE(text.size(), 23u);
    EXPECT_EQ(text[0], value < 0 ? '-' : ' ');
    // Comparing parsed values rather than strings makes plain and exponent layouts of the same
    // digits equal.
    EXPECT_EQ(std::strtold(text.substr(1).c_str(), nullptr), std::strtold(reference.c_str(), nullptr));
  }
  // About 111 of every 1000 tails are skipped, roughly 11%, so around 17,800 of the 20,000 values
  // should be compared; the bound catches a reference that skips far more.
  EXPECT_GT(compared, 17000);
}

TEST(IntegerText, DropsTheSignPosition) {
  const TextCase cases[] = {
      {0, "0"},       {-0.0L, "0"},    {5, "5"},
      {-5, "-5"},     {100, "100"},    {2147483647, "2147483647"},
      {-2147483648.0L, "-2147483648"}, {1e15L, "1E+15"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(describe(c.value));
    // integer_text drops the blank sign position of a non-negative number but keeps a minus sign.
    EXPECT_EQ(integer_text(c.value), c.text);
  }
}

}  // namespace
}  // namespace qv
