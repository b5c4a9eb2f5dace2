// The software extended real on every platform: worked cases of each operation, and one checksum
// over a fixed stream of operations that must come out as it did on the x87 unit.
#include "number/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/extended_values.h"
#include "support/x87_reference.h"

namespace qv {
namespace {

using test::infinity;
using test::quiet_nan;
using test::times_power_of_two;

constexpr Extended indefinite = Extended::indefinite();

TEST(Extended, IntegersConvertExactly) {
  EXPECT_EQ(fields_text(Extended(0)), "0000:0000000000000000");
  EXPECT_EQ(fields_text(Extended(1)), "3FFF:8000000000000000");
  EXPECT_EQ(fields_text(Extended(-3)), "C000:C000000000000000");
  EXPECT_EQ(fields_text(Extended(std::numeric_limits<std::int64_t>::min())), "C03E:8000000000000000");
  EXPECT_EQ(fields_text(Extended(std::numeric_limits<std::uint64_t>::max())), "403E:FFFFFFFFFFFFFFFF");
  static_assert(Extended(10) > Extended(9) && Extended(-10) < Extended(-9) && Extended(0) == -Extended(0));
}

// The arithmetic works in constant expressions.
static_assert(Extended(6) * 7 == 42);
static_assert(Extended(1) / 4 * 4 == 1);
static_assert(round_to_integral(Extended(5) / 2) == 2);
static_assert(truncate_to_int64(Extended(-7) / 2) == -3);
static_assert(nearest_single_bits(Extended(1) / 0) == 0x7F800000u);

TEST(Extended, MultiplyAndDivideRoundToNearestWithTiesToEven) {
  struct Case {
    Extended result, expected;
  };
  const Case cases[] = {
      {Extended(6) * 7, 42},
      {Extended(1) / 3, Extended::from_fields(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
      {Extended(2) / 3, Extended::from_fields(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
      // (2^64 - 1) x 3 needs 66 bits; the two lost bits are 01, below half: down.
      {Extended(0xFFFFFFFFFFFFFFFFu) * 3, Extended::from_fields(0x4040, 0xBFFFFFFFFFFFFFFF)},
      // (2^33 + 1)^2 = 2^66 + 2^34 + 1: 67 bits, the lost ones 001, below half: down.
      {Extended(0x200000001u) * 0x200000001u, Extended::from_fields(0x4041, 0x8000000080000000)},
      // Exact ties: (2^63 + 1) x 3 = 3 x 2^63 + 3 has the lost bit pattern 1 after an odd last bit: up;
      // (2^63 + 1) x 5 = 5 x 2^63 + 5 halves to an even last bit: stays.
      {Extended(0x8000000000000001u) * 3, Extended::from_fields(0x403F, 0xC000000000000002)},
      {Extended(0x8000000000000001u) * 5, Extended::from_fields(0x4040, 0xA000000000000001)},
      {Extended(-6) / 4, times_power_of_two(3, -1) * -1},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_text(c.result), fields_text(c.expected));
}

TEST(Extended, RangeEndsOverflowToInfinityAndUnderflowGradually) {
  EXPECT_EQ(test::largest * 2, infinity);
  EXPECT_EQ(-test::largest * 2, -infinity);
  EXPECT_EQ(test::smallest_normal / 2, Extended::from_fields(0x0000, 0x4000000000000000));
  EXPECT_EQ(test::smallest_subnormal / 2, 0);                 // a tie to the even zero
  EXPECT_EQ(test::smallest_subnormal * 3 / 2, Extended::from_fields(0x0000, 2));  // 1.5 units: a tie to 2
  EXPECT_EQ(fields_text(-test::smallest_subnormal / 4), "8000:0000000000000000");  // a signed zero
  EXPECT_EQ(Extended(1) / 0, infinity);
  EXPECT_EQ(Extended(-1) / 0, -infinity);
  EXPECT_EQ(Extended(1) / infinity, 0);
}

TEST(Extended, InvalidOperationsGiveTheIndefiniteNaN) {
  const Extended unnormal = Extended::from_fields(0x3FFF, 0x4000000000000000);
  for (Extended result : {Extended(0) / 0, infinity / infinity, infinity * 0, unnormal * 1, Extended(1) / unnormal,
                          round_to_integral(unnormal)}) {
    EXPECT_EQ(fields_text(result), fields_text(indefinite));
  }
  // A NaN operand comes back quiet; of two, the larger significand wins.
  const Extended signaling = test::signaling_nan;
  EXPECT_EQ(fields_text(signaling * 2), "7FFF:E000000000000000");
  EXPECT_EQ(fields_text(Extended::from_fields(0xFFFF, 0x9000000000000000) / signaling), "7FFF:E000000000000000");
  EXPECT_EQ(fields_text(signaling * -quiet_nan), "FFFF:C000000000000000");
}

TEST(Extended, ComparisonsLeaveNaNsUnorderedAndZerosEqual) {
  EXPECT_FALSE(quiet_nan == quiet_nan);
  EXPECT_TRUE(quiet_nan != quiet_nan);
  EXPECT_FALSE(quiet_nan < 1 || quiet_nan > 1 || quiet_nan <= 1 || quiet_nan >= 1);
  EXPECT_TRUE(Extended(0) == -Extended(0));
  EXPECT_FALSE(Extended(0) < -Extended(0));
  EXPECT_TRUE(-infinity < -test::largest);
  EXPECT_TRUE(test::smallest_subnormal > 0);
  EXPECT_TRUE(-test::smallest_subnormal < -Extended(0));
  // A pseudo-denormal is worth the smallest normal number.
  EXPECT_TRUE(Extended::from_fields(0x0000, 0x8000000000000000) == test::smallest_normal);
}

TEST(Extended, RoundingToIntegersAndTruncation) {
  struct Case {
    Extended value;
    Extended rounded;
    std::int64_t truncated_64;
    std::int32_t truncated_32;
  };
  constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
  constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {times_power_of_two(1, -1), 0, 0, 0},       // 0.5
      {times_power_of_two(3, -1), 2, 1, 1},       // 1.5
      {times_power_of_two(5, -1), 2, 2, 2},       // 2.5
      {times_power_of_two(7, -1) * -1, -4, -3, -3},
      {times_power_of_two(3, -2), 1, 0, 0},       // 0.75
      {2147483647, 2147483647, 2147483647, 2147483647},
      {2147483648, 2147483648, 2147483648, min32},
      {Extended(min64), Extended(min64), min64, min32},
      {times_power_of_two(1, 63), times_power_of_two(1, 63), min64, min32},
      {infinity, infinity, min64, min32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fields_text(c.value));
    EXPECT_EQ(round_to_integral(c.value), c.rounded);
    EXPECT_EQ(truncate_to_int64(c.value), c.truncated_64);
    EXPECT_EQ(truncate_to_int32(c.value), c.truncated_32);
  }
  EXPECT_EQ(fields_text(round_to_integral(times_power_of_two(1, -2) * -1)), "8000:0000000000000000");  // -0.25: -0
  EXPECT_EQ(truncate_to_int64(quiet_nan), min64);
}

TEST(Extended, SinglePrecisionBits) {
  EXPECT_EQ(nearest_single_bits(1), 0x3F800000u);
  EXPECT_EQ(nearest_single_bits(-2), 0xC0000000u);
  EXPECT_EQ(nearest_single_bits(Extended(1) / 3), 0x3EAAAAABu);
  EXPECT_EQ(nearest_single_bits(times_power_of_two(1, -149)), 0x00000001u);  // the smallest subnormal
  EXPECT_EQ(nearest_single_bits(-infinity), 0xFF800000u);
  EXPECT_EQ(nearest_single_bits(test::signaling_nan), 0x7FC00000u);
}

// FNV-1a over the bits of every result.
class Checksum {
 public:
  void add(std::uint64_t bits) {
    for (int i = 0; i < 8; ++i, bits >>= 8) value_ = (value_ ^ (bits & 0xFF)) * 0x100000001B3u;
  }
  void add(Extended x) {
    add(x.significand());
    add(std::uint64_t{x.sign_and_exponent()});
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325u;
};

constexpr int checksum_operations = 300000;

// Recorded on the x87 unit, where the native long double gives the same sum (below).
constexpr std::uint64_t x87_checksum = 0x1AD3717494A5C8B9u;

// The stream's operations on the software extended real.
struct SoftwareOperations {
  using Real = Extended;
  static Real real(Extended x) { return x; }
  static Extended fields(Real x) { return x; }
  static Real round_to_integral(Real x) { return qv::round_to_integral(x); }
  static std::int64_t truncate_to_int64(Real x) { return qv::truncate_to_int64(x); }
  static std::int32_t truncate_to_int32(Real x) { return qv::truncate_to_int32(x); }
  static std::uint32_t nearest_single_bits(Real x) { return qv::nearest_single_bits(x); }
};

// Every operation over a fixed stream of operands: independent ones, and the pairs whose product
// or quotient has a few bits far below the rounding place.
template <typename Operations>
std::uint64_t stream_checksum() {
  using O = Operations;
  test::ExtendedOperands source(20240611);
  Checksum sum;
  for (int i = 0; i < checksum_operations; ++i) {
    const auto x = O::real(source.next());
    const auto y = O::real(source.next());
    sum.add(O::fields(x * y));
    sum.add(O::fields(x / y));
    sum.add(O::fields(O::round_to_integral(x)));
    sum.add(static_cast<std::uint64_t>(O::truncate_to_int64(y)));
    sum.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(O::truncate_to_int32(x))));
    sum.add(std::uint64_t{O::nearest_single_bits(y)});
    sum.add(std::uint64_t{(x < y) + 2u * (x == y) + 4u * (x > y) + 8u * (x <= y) + 16u * (x >= y)});
    const auto [factor, other_factor] = source.multiply_pair();
    sum.add(O::fields(O::real(factor) * O::real(other_factor)));
    const auto [dividend, divisor] = source.divide_pair();
    sum.add(O::fields(O::real(dividend) / O::real(divisor)));
  }
  return sum.value();
}

TEST(Extended, ChecksumOverAFixedStreamIsTheX87One) { EXPECT_EQ(stream_checksum<SoftwareOperations>(), x87_checksum); }

#ifdef QV_X87_LONG_DOUBLE
// The same operations on the unit itself.
struct NativeOperations {
  using Real = long double;
  static Real real(Extended x) { return x87::native(x); }
  static Extended fields(Real x) { return x87::software(x); }
  static Real round_to_integral(Real x) { return x87::round_to_integral(x); }
  static std::int64_t truncate_to_int64(Real x) { return x87::truncate_to_int64(x); }
  static std::int32_t truncate_to_int32(Real x) { return x87::truncate_to_int32(x); }
  static std::uint32_t nearest_single_bits(Real x) { return x87::nearest_single_bits(x); }
};

TEST(Extended, TheRecordedChecksumIsTheNativeX87One) { EXPECT_EQ(stream_checksum<NativeOperations>(), x87_checksum); }
#endif

}  // namespace
}  // namespace qv
