/*
 * Checks that the fast path for a typed coefficient field, plain_decimal_integer, agrees with the
 * general number reader, typed_line_value, under both 32-bit coefficient rules: keeping the low 32
 * bits and saturating to the minimum. Fields the fast path accepts are compared value for value
 * against the reader; the second test lists fields it must refuse so that they go to the reader
 * instead.
 */
#include "app/typed_coefficients.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// A plain field read straight from its digits gives both coefficient rules exactly what the
// number reader gives for the same typed line.
void expect_same_as_typed(const std::string& field, int& mismatches) {
  // A field the fast path refuses counts as a mismatch here, so every field fed to this check must
  // be plain digits.
  const std::optional<std::int64_t> whole = plain_decimal_integer(field);
  const Extended typed = typed_line_value(field);
  const bool same = whole && low_32_bits(*whole) == coefficient_keeping_low_32_bits(typed) &&
                    saturated_to_minimum(*whole) == coefficient_saturating_to_minimum(typed);
  // Every mismatch is counted, but only the first ten are reported, so a broad disagreement does
  // not flood the log.
  if (!same && ++mismatches <= 10) ADD_FAILURE() << "field \"" << field << "\"";
}

TEST(TypedCoefficients, PlainDigitsGiveWhatTheNumberReaderGives) {
  // Leading zeros are accepted past 18 characters: "0000999999999999999999" still has only 18
  // significant digits.
  std::vector<std::string> fields = {"0", "-0", "+0", "000", "-000000000000000000000000007", "+42", "999999999999999999",
                                     "-999999999999999999", "0000999999999999999999"};
  // The 32-bit edges, and the largest 18-digit values.
  for (const std::int64_t centre : {std::int64_t{0}, std::int64_t{1} << 31, std::int64_t{1} << 32, std::int64_t{999999999999999699}}) {
    // Covers ±300 around each centre, with both signs; 999999999999999699 + 300 reaches
    // 999999999999999999.
    for (std::int64_t offset = -300; offset <= 300; ++offset) {
      fields.push_back(std::to_string(centre + offset));
      fields.push_back(std::to_string(-centre - offset));
    }
  }
  // Fixed seed, so the same 300000 random fields are drawn on every run.
  std::mt19937_64 random(15);
  std::uniform_int_distribution<int> length(1, 18);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> sign(0, 2);
  for (int i = 0; i < 300000; ++i) {
    // The sign is drawn twice: '-' one time in three, '+' two in nine, and no sign four in nine.
    std::string field = std::string(sign(random) == 0 ? "-" : sign(random) == 0 ? "+" : "");
    for (int n = length(random); n > 0; --n) field += static_cast<char>('0' + digit(random));
    fields.push_back(field);
  }
  int mismatches = 0;
  for (const std::string& field : fields) expect_same_as_typed(field, mismatches);
  EXPECT_EQ(mismatches, 0);
}

TEST(TypedCoefficients, AnythingButPlainDigitsGoesToTheNumberReader) {
  // A field is refused for a sign with no digits, a doubled sign, any non-digit including spaces
  // and quotes, or 19 digits, as in 1000000000000000000.
  for (const char* field : {"", "-", "+", "1.5", "1e3", "1,5", "&H10", "12x", " 12", "12 ", "\"12\"", "--1", "+-1",
                            "1000000000000000000", "-1234567890123456789"}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(plain_decimal_integer(field).has_value());
  }
}

}  // namespace
}  // namespace qv
