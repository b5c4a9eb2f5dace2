#pragma once
// Extended reals in tests: special values by their fields, and failure messages that show fields.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "number/extended.h"
#include "number/text_to_number.h"
#include "number/wide_integer.h"

namespace qv {

// Shown as sign-and-exponent:significand in hex, the one form that names every encoding.
inline std::string fields_text(Extended value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04X:%016llX", value.sign_and_exponent(),
                static_cast<unsigned long long>(value.significand()));
  return buffer;
}

// GoogleTest prints an Extended through this.
inline void PrintTo(Extended value, std::ostream* out) { *out << fields_text(value); }

namespace test {

inline constexpr Extended quiet_nan = Extended::from_fields(0x7FFF, 0xC000000000000000u);
inline constexpr Extended signaling_nan = Extended::from_fields(0x7FFF, 0xA000000000000000u);
inline constexpr Extended infinity = Extended::infinity();
inline constexpr Extended largest = Extended::from_fields(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
inline constexpr Extended smallest_normal = Extended::from_fields(0x0001, 0x8000000000000000u);
inline constexpr Extended smallest_subnormal = Extended::from_fields(0x0000, 0x0000000000000001u);

// significand x 2^exponent, exactly, for a normal result: the form of a hexadecimal literal.
constexpr Extended times_power_of_two(std::uint64_t significand, int exponent) {
  const Extended whole(significand);
  if (significand == 0) return whole;
  return Extended::from_fields(static_cast<std::uint16_t>(whole.sign_and_exponent() + exponent), whole.significand());
}

// A single-precision number's value, exactly, from its bits (NaNs as the quiet NaN).
constexpr Extended from_single_bits(std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  Extended magnitude;
  if (field == 0xFF) {
    magnitude = fraction == 0 ? infinity : quiet_nan;
  } else if (field == 0) {
    magnitude = fraction == 0 ? Extended(0) : times_power_of_two(fraction, -149);
  } else {
    magnitude = times_power_of_two(fraction | 0x800000u, field - 150);
  }
  return negative ? -magnitude : magnitude;
}

// The nearest extended real to a decimal text, as the program reads a typed number.
inline Extended decimal(const char* text) { return text_to_number(text); }

// ceil(2^127 / x) for a significand x above 2^63: x times it lies just above 2^127.
constexpr std::uint64_t partner_above_2_to_127(std::uint64_t x) {
  const QuotientAndRemainder division = divide(Uint128{Extended::integer_bit, 0}, x);
  return division.quotient + (division.remainder != 0 ? 1 : 0);
}

// Random operands of every encoding, weighted towards where rounding goes wrong: exponent edges,
// subnormals, integer boundaries, exact ties, NaNs and encodings that no operation accepts.
class ExtendedOperands {
 public:
  explicit ExtendedOperands(std::uint64_t seed) : state_(seed) {}

  // Every draw in its own statement, so that every compiler draws in the same order.
  Extended next() {
    const std::uint16_t sign = (random() & 1) ? Extended::sign_bit : 0;
    const int field = exponent_field();
    const std::uint64_t m = significand();
    return Extended::from_fields(static_cast<std::uint16_t>(sign | field), m);
  }

  std::uint64_t bits() { return random(); }

  // Two normal operands whose exact product has its lowest set bits far below the rounding place:
  // x near 2^63 x sqrt(2) and y = ceil(2^127 / x) (or one less or one more), so the product lies
  // just above (or below) a power of two, or two sparse significands. A lost sticky bit or a
  // missed carry shows only in such products.
  std::pair<Extended, Extended> multiply_pair() {
    std::uint64_t x = 0, y = 0;
    if (below(3) == 0) {
      x = sparse_significand();
      y = sparse_significand();
    } else {
      constexpr std::uint64_t sqrt_two = 0xB504F333F9DE6484u;  // 2^63 x sqrt(2), rounded down
      const std::uint64_t offset = random() >> (2 + below(62));  // below 2^62: x stays in (2^63, 2^64)
      x = below(2) ? sqrt_two + offset : sqrt_two - offset;
      const int step = below(3) - 1;
      y = partner_above_2_to_127(x) + static_cast<std::uint64_t>(step);
    }
    // The product's exponent field is fx + fy - bias + 1.
    const int fields_sum = result_field() + Extended::exponent_bias - 1;
    const int x_field = 1 + below(fields_sum - 1);
    const Extended first = signed_operand(x_field, x);
    const Extended second = signed_operand(fields_sum - x_field, y);
    return {first, second};
  }

  // Two normal operands whose significands differ by 1 to 3, a quotient next to 1 whose bits
  // below the rounding place are only the sticky remainder; or a dividend 1 to 3 below 2^64 over
  // a divisor just above 2^63, a quotient next to 2 whose significand is all ones or nearly.
  std::pair<Extended, Extended> divide_pair() {
    const auto difference = static_cast<std::uint64_t>(1 + below(3));
    std::uint64_t x = 0, y = 0;
    switch (below(5)) {
      case 0:
        y = Extended::integer_bit + static_cast<std::uint64_t>(below(3));
        x = 0 - difference;
        break;
      case 1:
      case 2:
        y = below(2) ? random() | Extended::integer_bit : sparse_significand();
        x = y + difference < y ? y - difference : y + difference;
        break;
      default:
        y = below(2) ? random() | Extended::integer_bit : sparse_significand();
        x = y - difference < Extended::integer_bit ? y + difference : y - difference;
    }
    // The quotient's exponent field is fx - fy + bias; both fields stay within 1 .. 7FFE.
    const int result = result_field();
    const int lowest_y_field = 1 + Extended::exponent_bias - result;
    const int y_field = lowest_y_field + below(Extended::exponent_mask - lowest_y_field);
    const Extended dividend = signed_operand(result - Extended::exponent_bias + y_field, x);
    const Extended divisor = signed_operand(y_field, y);
    return {dividend, divisor};
  }

 private:
  int below(int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); }

  // The exponent field of a pair's result before rounding: the smallest normal ones, then every
  // depth of the subnormal range and beyond it, where everything rounds to zero or the smallest
  // subnormal.
  int result_field() { return 2 - (below(4) == 0 ? below(134) : below(68)); }

  // The integer bit and up to three other bits.
  std::uint64_t sparse_significand() {
    std::uint64_t m = Extended::integer_bit;
    for (int n = below(4); n > 0; --n) m |= std::uint64_t{1} << below(63);
    return m;
  }

  Extended signed_operand(int field, std::uint64_t significand) {
    const std::uint16_t sign = (random() & 1) ? Extended::sign_bit : 0;
    return Extended::from_fields(static_cast<std::uint16_t>(sign | field), significand);
  }

  int exponent_field() {
    switch (below(10)) {
      case 0: return below(0x7FFF);                                     // anywhere
      case 1: return below(80);                                         // subnormal results and operands
      case 2: return 0x7FFE - below(80);                                // overflow
      case 3: return below(20) == 0 ? 0 : 0x7FFF;                       // zeros, infinities, NaNs
      case 4: return Extended::exponent_bias / 2 + below(200) - 100;    // products near the bottom
      case 5: return Extended::exponent_bias * 3 / 2 + below(200) - 100;  // products near the top
      default: return Extended::exponent_bias - 3 + below(70);         // integers, halves, 2^31, 2^63
    }
  }

  std::uint64_t significand() {
    const std::uint64_t top = Extended::integer_bit;
    switch (below(8)) {
      case 0: return random() | top;
      case 1: return random();  // integer bit clear: subnormals, unnormals, pseudo-NaNs
      case 2: {  // a short run of bits, sometimes with the lowest set
        const std::uint64_t bits = random();
        const int shift = below(64);
        return top | (bits >> shift) | (below(2) ? 1 : 0);
      }
      case 3: {  // all ones, 2^63, 2^63 + 1
        if (below(2)) return ~std::uint64_t{0};
        return top | (below(2) ? 0 : 1);
      }
      case 4: {  // quiet NaNs when the exponent is all ones
        const std::uint64_t bits = random();
        return top | Extended::quiet_bit | (bits >> below(64));
      }
      default: {
        // Odd numbers of k significant bits at the top: products of two have exactly 65 bits (an
        // exact tie) when the lengths add up to 65 or 66.
        const int k = 1 + below(64);
        return ((random() | 1 | (std::uint64_t{1} << (k - 1))) & (k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1))
               << (64 - k);
      }
    }
  }

  // splitmix64: the same stream from every compiler and library.
  std::uint64_t random() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

}  // namespace test
}  // namespace qv
