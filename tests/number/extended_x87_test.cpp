// The software extended real against the x87 unit itself, bit for bit: every operation over random
// operands weighted towards the hard places (exponent edges, subnormals, integer boundaries, exact
// ties, NaNs and encodings that no operation accepts) and over pairs of operands built to leave a
// few bits far below the rounding place; and the number functions against the same rules run on the
// unit's long double (tests/support/x87_reference.cpp). Where long double is another type, the
// program holds no test.
#include "support/x87_reference.h"

#include <gtest/gtest.h>

#ifdef QV_X87_LONG_DOUBLE

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "app/typed_coefficients.h"
#include "support/extended_values.h"
#include "number/number_text.h"
#include "number/text_to_number.h"

namespace qv {
namespace {

using x87::native;
using x87::software;

bool same_bits(Extended software_result, long double native_result) {
  const Extended expected = software(native_result);
  return software_result.sign_and_exponent() == expected.sign_and_exponent() &&
         software_result.significand() == expected.significand();
}

// Counts the mismatches of one operation and shows the first few.
class Mismatches {
 public:
  explicit Mismatches(const char* operation) : operation_(operation) {}
  ~Mismatches() { EXPECT_EQ(count_, 0) << count_ << " mismatches of " << operation_ << " in " << compared_; }

  // `what` names the operands; it is only called for a mismatch.
  template <typename What>
  void check(bool same, What what) {
    ++compared_;
    if (same) return;
    if (++count_ <= 5) ADD_FAILURE() << operation_ << ": " << what();
  }

 private:
  const char* operation_;
  long compared_ = 0;
  long count_ = 0;
};

constexpr int operations_per_test = 1000000;

std::string operands(Extended x, Extended y) { return fields_text(x) + " and " + fields_text(y); }

constexpr auto times = [](auto x, auto y) { return x * y; };
constexpr auto divided_by = [](auto x, auto y) { return x / y; };

// x op y against the unit's, over operand pairs that `draw` gives.
template <typename Draw, typename Operation>
void expect_as_the_x87(const char* name, Draw draw, Operation operation) {
  Mismatches mismatches(name);
  for (int i = 0; i < operations_per_test; ++i) {
    // Named copies, not a structured binding: clang before 16 cannot capture one in the lambda.
    const auto pair = draw();
    const Extended x = pair.first;
    const Extended y = pair.second;
    const Extended result = operation(x, y);
    const long double expected = operation(native(x), native(y));
    mismatches.check(same_bits(result, expected), [&] {
      return operands(x, y) + " gave " + fields_text(result) + ", x87 " + fields_text(software(expected));
    });
  }
}

// Two operands drawn one after the other.
auto independent_operands(test::ExtendedOperands& source) {
  return [&source] {
    const Extended x = source.next();
    const Extended y = source.next();
    return std::pair{x, y};
  };
}

TEST(ExtendedAgainstX87, MultiplyBitForBit) {
  test::ExtendedOperands source(1);
  expect_as_the_x87("multiply", independent_operands(source), times);
}

TEST(ExtendedAgainstX87, DivideBitForBit) {
  test::ExtendedOperands source(2);
  expect_as_the_x87("divide", independent_operands(source), divided_by);
}

// Independent operands seldom give a product or quotient whose only bits below the rounding place
// are a few far down: the pairs do, at every depth of the subnormal range.
TEST(ExtendedAgainstX87, MultiplyPairsNearAPowerOfTwoBitForBit) {
  test::ExtendedOperands source(9);
  expect_as_the_x87("multiply", [&] { return source.multiply_pair(); }, times);
}

TEST(ExtendedAgainstX87, DividePairsOfNeighboursBitForBit) {
  test::ExtendedOperands source(10);
  expect_as_the_x87("divide", [&] { return source.divide_pair(); }, divided_by);
}

TEST(ExtendedAgainstX87, ComparisonsSignsAndIntegersBitForBit) {
  test::ExtendedOperands source(3);
  Mismatches comparisons("comparison"), signs("negate or abs"), integers("conversion from an integer");
  for (int i = 0; i < operations_per_test / 2; ++i) {
    // Half of the pairs compare a value with itself or with its negation.
    const Extended x = source.next();
    const Extended y = i % 4 == 0 ? x : i % 4 == 1 ? -x : source.next();
    const long double a = native(x), b = native(y);
    const bool same = (x == y) == (a == b) && (x != y) == (a != b) && (x < y) == (a < b) && (x <= y) == (a <= b) &&
                      (x > y) == (a > b) && (x >= y) == (a >= b);
    comparisons.check(same, [&] { return operands(x, y); });
    signs.check(same_bits(-x, -a) && same_bits(abs(x), std::fabs(a)), [&] { return fields_text(x); });
    const std::uint64_t bits = source.bits() >> (i % 64);
    const auto signed_bits = static_cast<std::int64_t>(bits);
    integers.check(same_bits(Extended(bits), static_cast<long double>(bits)) &&
                       same_bits(Extended(signed_bits), static_cast<long double>(signed_bits)), [&] { return std::to_string(signed_bits); });
  }
}

TEST(ExtendedAgainstX87, RoundingTruncationAndSinglePrecisionBitForBit) {
  test::ExtendedOperands source(4);
  Mismatches rounding("round to integral"), truncation("truncation"), single("single precision");
  for (int i = 0; i < operations_per_test; ++i) {
    const Extended x = source.next();
    const long double a = native(x);
    rounding.check(same_bits(round_to_integral(x), x87::round_to_integral(a)), [&] { return fields_text(x); });
    truncation.check(truncate_to_int64(x) == x87::truncate_to_int64(a) && truncate_to_int32(x) == x87::truncate_to_int32(a), [&] { return fields_text(x); });
    single.check(nearest_single_bits(x) == x87::nearest_single_bits(a), [&] { return fields_text(x); });
  }
}

// Finite values of every size, the operands of the number functions.
Extended finite_value(test::ExtendedOperands& source) {
  for (;;) {
    const Extended x = source.next();
    if (x.exponent_field() != Extended::exponent_mask) return x;
  }
}

TEST(ExtendedAgainstX87, ScaleByTenPowerAsTheNativeVersion) {
  test::ExtendedOperands source(5);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> any_power(-32768, 32767), usual_power(-5000, 5000), small_power(-40, 40);
  Mismatches mismatches("scale_by_ten_power");
  for (int i = 0; i < 200000; ++i) {
    const Extended x = finite_value(source);
    const auto p = static_cast<std::int16_t>(i % 3 == 0 ? any_power(random) : i % 3 == 1 ? usual_power(random) : small_power(random));
    mismatches.check(same_bits(scale_by_ten_power(x, p), x87::scale_by_ten_power(native(x), p)), [&] { return fields_text(x) + " x 10^" + std::to_string(p); });
  }
}

TEST(ExtendedAgainstX87, NumberTextAsTheNativeVersion) {
  test::ExtendedOperands source(6);
  Mismatches mismatches("number_text");
  for (int i = 0; i < 60000; ++i) {
    // Every encoding, and integers below 10^15 where the text is written in full.
    const Extended x = i % 4 == 0 ? Extended(static_cast<std::int64_t>(source.bits() % 2000000000000000) - 1000000000000000)
                                  : source.next();
    const Text text = number_text(x);
    mismatches.check(text == x87::number_text(native(x)) && integer_text(x) == x87::integer_text(native(x)), [&] {
      return fields_text(x) + " gave \"" + text + "\", native \"" + x87::number_text(native(x)) + "\"";
    });
  }
}

// Typed numbers of every shape: digits around a point, exponents near the range's ends, radix literals.
std::string typed_number(std::mt19937_64& random) {
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  if (below(8) == 0) {
    const char* prefixes[] = {"&H", "&O", "&B", "&"};
    const char* digits[] = {"0123456789ABCDEF", "01234567", "01", "01234567"};
    const int radix = below(4);
    std::string text = prefixes[radix];
    for (int n = below(24); n > 0; --n) text += digits[radix][below(static_cast<int>(std::string(digits[radix]).size()))];
    const char* suffixes[] = {"", "%", "&", "&&", "?", "??"};
    return text + suffixes[below(6)];
  }
  std::string text = below(2) ? "-" : "";
  const int length = 1 + below(25);
  const int point = below(length + 1);
  for (int d = 0; d < length; ++d) {
    if (d == point) text += '.';
    text += static_cast<char>('0' + (d == 0 && below(3) == 0 ? 0 : below(10)));
  }
  if (below(3) != 0) {
    const int exponent = below(2) ? below(60) - 30 : below(10000) - 5000;
    text.append(below(2) ? "e" : "D").append(std::to_string(exponent));
  }
  return text;
}

TEST(ExtendedAgainstX87, TextToNumberAndCoefficientsAsTheNativeVersions) {
  std::mt19937_64 random(7);
  Mismatches numbers("text_to_number"), coefficients("coefficient conversion");
  for (int i = 0; i < 200000; ++i) {
    const std::string text = typed_number(random);
    const Extended number = text_to_number(text);
    const long double native_number = x87::text_to_number(text);
    numbers.check(same_bits(number, native_number), [&] { return "\"" + text + "\" gave " + fields_text(number); });
    coefficients.check(coefficient_keeping_low_32_bits(number) == x87::coefficient_keeping_low_32_bits(native_number) &&
                           coefficient_saturating_to_minimum(number) == x87::coefficient_saturating_to_minimum(native_number), [&] { return "\"" + text + "\""; });
  }
  // Every encoding, not only typed ones, through the coefficient conversions.
  test::ExtendedOperands source(8);
  for (int i = 0; i < 200000; ++i) {
    const Extended x = source.next();
    coefficients.check(coefficient_keeping_low_32_bits(x) == x87::coefficient_keeping_low_32_bits(native(x)) &&
                           coefficient_saturating_to_minimum(x) == x87::coefficient_saturating_to_minimum(native(x)), [&] { return fields_text(x); });
  }
}

}  // namespace
}  // namespace qv

#endif
