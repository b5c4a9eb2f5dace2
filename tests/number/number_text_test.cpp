/*
 * Tests the decimal output of extended reals: the tables of powers of ten, scale_by_ten_power, and
 * number_text and integer_text, which write at most fifteen significant digits. Exact worked cases
 * come first, then special encodings such as signed zeros, subnormals, NaNs, infinities and
 * unnormals, then the rule that picks plain or exponent layout. Where long double is the x87 type,
 * random values are also checked against strtold and snprintf from the C library. The tests share
 * no state; each one compares results with fixed or freshly computed expectations.
 */
#include "number/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/extended_values.h"
#include "support/x87_reference.h"
#include "number/power_of_ten.h"

namespace qv {
namespace {

using test::decimal;
using test::times_power_of_two;

// Entry b of large_powers_of_ten must equal 10^(8·2^b), so b = 0 is 10^8 and b = 1 is 10^16. Entry
// k of small_powers_of_ten must equal 10^k, starting from 1.
TEST(PowerOfTen, TablesHoldTheNearestExtendedReals) {
  // Nearest 64-bit-significand values of 10^(8*2^b), worked out in exact rational arithmetic.
  const Extended nearest[] = {
      times_power_of_two(0xBEBC200000000000, -37),   times_power_of_two(0x8E1BC9BF04000000, -10),
      times_power_of_two(0x9DC5ADA82B70B59E, 43),    times_power_of_two(0xC2781F49FFCFA6D5, 149),
      times_power_of_two(0x93BA47C980E98CE0, 362),   times_power_of_two(0xAA7EEBFB9DF9DE8E, 787),
      times_power_of_two(0xE319A0AEA60E91C7, 1637),  times_power_of_two(0xC976758681750C17, 3338),
      times_power_of_two(0x9E8B3B5DC53D5DE5, 6740),  times_power_of_two(0xC46052028A20979B, 13543),
  };
  // The loop runs over the table's own size, so nearest must list at least that many entries. The
  // ten listed here take b up to 9, which is 10^4096.
  for (std::size_t b = 0; b < large_powers_of_ten.size(); ++b) {
    SCOPED_TRACE("10^" + std::to_string(8 << b));
    EXPECT_EQ(large_powers_of_ten[b], nearest[b]);
  }
  // power is 32-bit and is multiplied by 10 after each entry. It stays exact through 10^9, the
  // largest power of ten below 2^32, so it only checks a table of up to ten entries.
  std::uint32_t power = 1;
  for (std::uint32_t entry : small_powers_of_ten) {
    EXPECT_EQ(entry, power);
    power *= 10;
  }
}

// 10^27 = 5^27 x 2^27, the largest power of ten that is an exact extended real.
constexpr Extended ten_to_27 = times_power_of_two(7450580596923828125u, 27);

// Each expected value is exact or comes from a single Extended division. For example 3 × 10^20 is
// written as 3·5^20 shifted by 2^20, and 3·5^20 ≈ 2.9e14 fits easily in 64 bits.
TEST(ScaleByTenPower, SmallPowersRoundOnce) {
  // Up to 10^27 the powers are exact, so the one product or quotient is the correctly rounded value.
  struct Case {
    Extended value;
    // The exponent is 16-bit, as scale_by_ten_power takes it, so p ranges from -32768 to 32767.
    std::int16_t p;
    Extended expected;
  };
  const Case cases[] = {
      {1, 0, 1},
      {7, 1, 70},
      {3, 20, times_power_of_two(3 * 95367431640625u, 20)},  // 3 x 5^20 x 2^20
      {1, 27, ten_to_27},
      {123456789, 9, times_power_of_two(123456789ull * 1953125, 9)},  // x 5^9 x 2^9
      {1, -1, Extended(1) / 10},
      {2, -2, Extended(2) / 100},
      {1, -27, Extended(1) / ten_to_27},
      {12, -1, Extended(12) / 10},
      {-5, 3, -5000},
      {1, 15, 1000000000000000},
      {5, -16, Extended(5) / 10000000000000000},
      {999999999999999999, -17, Extended(999999999999999999) / 100000000000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fields_text(c.value) + " x 10^" + std::to_string(c.p));
    EXPECT_EQ(scale_by_ten_power(c.value, c.p), c.expected);
  }
}

#ifdef QV_X87_LONG_DOUBLE
// strtold on "1e<p>" gives the correctly rounded long double. A ratio within 2^-60 of 1 allows
// about 8 to 16 units in the last place of the 64-bit significand. Stepping by 7 visits many
// different mixes of the table entries.
TEST(ScaleByTenPower, LargePowersStayWithinAFewUnitsInTheLastPlace) {
  // 10^4932 is still below the largest extended real, about 1.19e4932, and 10^-4950 is still above
  // the smallest subnormal.
  for (int p = -4950; p <= 4932; p += 7) {
    SCOPED_TRACE("10^" + std::to_string(p));
    const long double reference = std::strtold(("1e" + std::to_string(p)).c_str(), nullptr);  // correctly rounded
    const Extended scaled = scale_by_ten_power(1, static_cast<std::int16_t>(p));
    // The smallest normal is about 3.36e-4932, so from 10^-4932 downward fewer significand bits
    // remain and a ratio test would not hold.
    if (p < -4931) {
      EXPECT_GT(scaled, 0);  // subnormal: only the order of magnitude is kept
      continue;
    }
    EXPECT_LT(std::fabs(x87::native(scaled) / reference - 1), 0x1p-60L);
  }
}
#endif

// 32767 and -32768 are the ends of the 16-bit exponent range. Scaling must finish there and
// saturate rather than loop over the whole exponent.
TEST(ScaleByTenPower, PowersBeyondTheRangeEndInInfinityOrZeroWithoutHanging) {
  EXPECT_EQ(scale_by_ten_power(1, 32767), test::infinity);
  EXPECT_EQ(scale_by_ten_power(1, -32768), 0);
  EXPECT_EQ(scale_by_ten_power(0, 32767), 0);
  const Extended ten_to_minus_4000 = Extended::from_fields(0x0C17, 0x9C3D73864F3805C0);  // correctly rounded
  // Forming 10^8000 on its own would overflow. The expected result is therefore finite only if the
  // scaling keeps the partial products near the running value, which is about 10^4000 here.
  EXPECT_EQ(scale_by_ten_power(ten_to_minus_4000, 8000), scale_by_ten_power(1, 4000));
}

// One expectation: a value and the exact text it must produce.
struct TextCase {
  Extended value;
  const char* text;
};

// Tracing by fields_text shows the exact exponent and significand bits of a failing value, not a
// rounded decimal.
void expect_texts(const TextCase* begin, const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(fields_text(c->value));
    EXPECT_EQ(number_text(c->value), c->text);
  }
}

// A non-negative number starts with a space where the minus sign would go. No zero is written
// before the point. 10^15 already takes exponent form, and 1234567890123456 rounds at the
// sixteenth digit to 1.23456789012346. 1e-15 still fits as fifteen places after the point, while
// 1e-16 and 1.5e-15 would need sixteen.
TEST(NumberText, WorkedExamples) {
  const TextCase cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {100, " 100"},
      {2147483647, " 2147483647"},
      {-2147483648LL, "-2147483648"},
      {999999999999999, " 999999999999999"},
      {1000000000000000, " 1E+15"},
      {1234567890123456, " 1.23456789012346E+15"},
      {decimal("1e20"), " 1E+20"},
      {decimal("0.5"), " .5"},
      {decimal("-0.25"), "-.25"},
      {decimal("1.5e-7"), " .00000015"},
      {decimal("1e-15"), " .000000000000001"},
      {decimal("1e-16"), " 1E-16"},
      {decimal("1.5e-15"), " 1.5E-15"},
      {decimal("123.456"), " 123.456"},
      {Extended(1) / 3, " .333333333333333"},
      {Extended(2) / 3, " .666666666666667"},
      {Extended(-7) / 3, "-2.33333333333333"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// Zeros of either sign, subnormals, unnormals and most NaNs all print as " 0". Infinities print as
// the same fixed nine-nines text with exponent 998, carrying the sign. The normal extremes show
// four-digit exponents.
TEST(NumberText, SpecialValues) {
  const TextCase cases[] = {
      {-Extended(0), " 0"},
      {test::smallest_subnormal, " 0"},
      {-test::smallest_subnormal, " 0"},
      {Extended::from_fields(0x0000, 0x4000000000000000), " 0"},
      {test::quiet_nan, " 0"},
      {-test::quiet_nan, " 0"},
      {test::signaling_nan, " 0"},
      {test::infinity, " 9.99999999999999E+998"},
      {-test::infinity, "-9.99999999999999E+998"},
      // Only the top 16 significand bits are looked at: this NaN passes for an infinity.
      {Extended::from_fields(0x7FFF, 0x8000000000000001), " 9.99999999999999E+998"},
      // An unnormal (integer bit clear) is no valid operand; it shows as zero.
      {Extended::from_fields(0x3FFF, 0x4000000000000000), " 0"},
      {test::largest, " 1.18973149535723E+4932"},
      {-test::smallest_normal, "-3.36210314311209E-4932"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// Rounding looks only at the sixteenth digit, and a 5 there is a tie resolved to an even fifteenth
// digit. So 1.000000000000005 stays 1 and 1.000000000000015 becomes 1.00000000000002. The 1 in
// 1.0000000000000051 is ignored, and the result stays 1.
TEST(NumberText, RoundsToFifteenDigitsByTheSixteenthAlone) {
  const TextCase cases[] = {
      {decimal("0.99999999999999995"), " 1"},
      {decimal("9.999999999999999"), " 10"},
      {decimal("-99999999999999.99"), "-100000000000000"},
      {decimal("999999999999999.9"), " 1E+15"},
      {decimal("1.000000000000005"), " 1"},
      {decimal("1.000000000000015"), " 1.00000000000002"},
      {decimal("1.0000000000000051"), " 1"},
      {decimal("1.0000000000000049"), " 1"},
      {decimal("1.0000000000000061"), " 1.00000000000001"},
      {decimal("0.1234567890123456"), " .123456789012346"},
      {decimal("0.01234567890123456"), " 1.23456789012346E-2"},
      {decimal("0.0125"), " .0125"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// From these cases, plain layout is used while the rounded digits fit in 15 positions, counting
// the zeros between the point and the first significant digit. .000000000000012 uses 15 positions;
// .0000000000000123 would need 16, so it is written as 1.23E-14.
TEST(NumberText, LayoutSwitchesToExponentFormByDigitCount) {
  const TextCase cases[] = {
      {123456789012345, " 123456789012345"},
      {decimal("12345678901234.5"), " 12345678901234.5"},
      {decimal("1.5"), " 1.5"},
      {decimal("0.000000000000012"), " .000000000000012"},
      {decimal("0.0000000000000123"), " 1.23E-14"},
      {decimal("0.00123"), " .00123"},
      {decimal("1e-100"), " 1E-100"},
      {decimal("2.5e300"), " 2.5E+300"},
      {decimal("-1.23456789012346e-4000"), "-1.23456789012346E-4000"},
      {decimal("-1.23456789012346e4000"), "-1.23456789012346E+4000"},
  };
  expect_texts(std::begin(cases), std::end(cases));
  // Sign, one digit, point, fourteen digits, 'E', exponent sign and four exponent digits add up to
  // 1+1+1+14+1+1+4 = 23 characters.
  EXPECT_EQ(number_text(decimal("-1.23456789012346e-4000")).size(), 23u);  // the longest text there is
}

TEST(NumberText, IntegersBelowTenToTheFifteenAreWrittenInFull) {
  // The fixed seed makes every run draw the same integers.
  std::mt19937_64 random(1505);
  for (int digits = 1; digits <= 15; ++digits) {
    std::int64_t top = 1;
    for (int d = 0; d < digits; ++d) top *= 10;
    std::uniform_int_distribution<std::int64_t> draw(top / 10, top - 1);
    for (int i = 0; i < 200; ++i) {
      // The first two draws for each width are the largest integer of that many digits, positive
      // and then negative. Later draws alternate sign.
      const std::int64_t integer = (i % 2 ? -1 : 1) * (i < 2 ? top - 1 : draw(random));
      SCOPED_TRACE(integer);
      EXPECT_EQ(number_text(integer), std::string(integer < 0 ? "" : " ").append(std::to_string(integer)));
    }
  }
}

#ifdef QV_X87_LONG_DOUBLE
// The reference: the exact value rounded once to 18 digits by the C library, then cut to 15
// by the 16th digit; close calls near a 16th-digit boundary are skipped, since an 18-digit
// scaling may be a unit off in its last place.
bool fifteen_digit_reference(long double value, std::string& reference) {
  char buffer[64];
  // "%.17Le" writes one digit, a point and seventeen more digits, then 'e' and the signed
  // exponent. That gives 18 significant digits, with the exponent sign at index 20.
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));  // d.ddddddddddddddddde+X
  // Drops the point, leaving the 18 digits as one string.
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 17);
  const int exponent = std::atoi(buffer + 20);
  // tail holds digits 16 to 18. From 500 to 599 the sixteenth digit is 5, a tie decided by the
  // fifteenth digit. The skipped band widens that range by five units of the 18th digit on each
  // side, so a one-unit error in the 18-digit scaling cannot change the outcome.
  const int tail = std::stoi(digits.substr(15, 3));
  if (tail >= 495 && tail <= 605) return false;
  std::uint64_t fifteen = std::stoull(digits.substr(0, 15));
  // Round half to even, judged by the sixteenth digit alone, matching number_text.
  if (digits[15] > '5' || (digits[15] == '5' && fifteen % 2 == 1)) ++fifteen;
  // d.ddd…×10^e equals the fifteen-digit integer times 10^(e-14).
  reference = std::to_string(fifteen) + "e" + std::to_string(exponent - 14 + (fifteen == 1000000000000000ull));
  return true;
}

// Each significand has its top bit set, so every value is normal. Odd i draws a binary exponent
// across the whole normal range; even i stays within ±70. Values are negative when i is a multiple
// of 3.
TEST(NumberText, RandomValuesMatchTheCLibraryRoundedToFifteenDigits) {
  std::mt19937_64 random(4242);
  std::uniform_int_distribution<int> binary_exponent(-16382, 16383);
  std::uniform_int_distribution<int> small_exponent(-70, 70);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t significand = random() | (1ull << 63);
    const int exponent = i % 2 ? binary_exponent(random) : small_exponent(random);
    // ldexp by exponent − 63 places the 64-bit integer in [2^exponent, 2^(exponent+1)).
    const long double value = (i % 3 ? 1 : -1) * std::ldexp(static_cast<long double>(significand), exponent - 63);
    std::string reference;
    if (!fifteen_digit_reference(value, reference)) continue;
    ++compared;
    const Text text = number_text(x87::software(value));
    SCOPED_TRACE(fields_text(x87::software(value)) + " -> " + text);
    // No output may exceed the 23-character longest text.
    ASSERT_LE(text.size(), 23u);
    EXPECT_EQ(text[0], value < 0 ? '-' : ' ');
    // The texts are compared as numbers because the reference is always in exponent form while
    // number_text may choose plain layout.
    EXPECT_EQ(std::strtold(text.substr(1).c_str(), nullptr), std::strtold(reference.c_str(), nullptr));
  }
  // At least 17000 of the 20000 values must escape the close-call filter, so the comparison still
  // covers most draws.
  EXPECT_GT(compared, 17000);
}
#endif

// Same digits and layout as number_text, but a non-negative value gets no leading space; negative
// zero gives "0".
TEST(IntegerText, DropsTheSignPosition) {
  const TextCase cases[] = {
      {0, "0"},       {-Extended(0), "0"},    {5, "5"},
      {-5, "-5"},     {100, "100"},    {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"}, {1000000000000000, "1E+15"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(fields_text(c.value));
    EXPECT_EQ(integer_text(c.value), c.text);
  }
}

}  // namespace
}  // namespace qv
