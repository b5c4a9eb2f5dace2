#include "number/decimal_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "number/number_text.h"

namespace qv {
namespace {

std::string decimal(std::int64_t value) {
  std::string text;
  append_decimal(text, value);
  return text;
}

// The result lines show coefficients, their quotients and products by ±1: every value within
// ±2^32. Through the extended real they read as integer_text writes them; straight from the bits
// they must read the same, digit for digit.
void expect_same_digits(std::int64_t value, int& mismatches) {
  const std::string direct = decimal(value);
  const Text through_extended = integer_text(Extended(value));
  if (direct != through_extended && ++mismatches <= 10) {
    ADD_FAILURE() << value << ": " << direct << " straight, " << through_extended << " through the extended real";
  }
}

TEST(DecimalInteger, SameDigitsAsTheExtendedRealAtTheEdgesOfThe32BitRange) {
  std::vector<std::int64_t> edges;
  for (const std::int64_t centre : {std::int64_t{0}, std::int64_t{1} << 31, std::int64_t{1} << 32}) {
    for (std::int64_t offset = -1000; offset <= 1000; ++offset) {
      edges.push_back(centre + offset);
      edges.push_back(-centre + offset);
    }
  }
  for (std::int64_t power = 1; power <= 10000000000; power *= 10) {
    for (std::int64_t offset = -2; offset <= 2; ++offset) {
      edges.push_back(power + offset);
      edges.push_back(-power - offset);
    }
  }
  int mismatches = 0;
  for (const std::int64_t value : edges) expect_same_digits(value, mismatches);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(decimal(-2147483648), "-2147483648");
  EXPECT_EQ(decimal(4294967296), "4294967296");
  EXPECT_EQ(decimal(0), "0");
}

TEST(DecimalInteger, SameDigitsAsTheExtendedRealForRandomValues) {
  std::mt19937_64 random(15);
  std::uniform_int_distribution<std::int64_t> within_32_bits(-(std::int64_t{1} << 32), std::int64_t{1} << 32);
  std::uniform_int_distribution<int> bits(0, 33);
  int mismatches = 0;
  for (int i = 0; i < 4000000; ++i) {
    // Half uniform over ±2^32, half of every magnitude down to one digit.
    const std::int64_t value = i % 2 == 0 ? within_32_bits(random) : within_32_bits(random) >> bits(random);
    expect_same_digits(value, mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qv
