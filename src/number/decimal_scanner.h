#pragma once
// Text to number written once over the real type: the program reads into the extended real, the
// tests into the x87 unit's own long double as the reference (the real type's needs are listed in
// decimal_formatter.h).
#include <cstddef>
#include <cstdint>

#include "number/decimal_formatter.h"
#include "text/text.h"

namespace qv::decimal {
// Internal linkage, as in decimal_formatter.h.
namespace {

inline constexpr int significand_digits = 18;  // below 10^18, so m never overflows 64 bits
inline constexpr std::int64_t exponent_cap = 9999;
inline constexpr std::int64_t decimal_range = 4933;

// Reads the text from a position on; past the end it sees NUL, which no rule accepts.
class Cursor {
 public:
  explicit Cursor(const Text& text) : text_(text) {}
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void advance() { ++at_; }
  bool take(char wanted) {
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }

 private:
  const Text& text_;
  std::size_t at_ = 0;
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal scan: the significand m of the first 18 significant digits, n of them all,
// the point position P and the exponent E.
struct DecimalScan {
  bool negative = false;
  bool any_digit = false;
  std::uint64_t m = 0;
  std::int64_t n = 0;
  std::int64_t point = 0;
  std::int64_t exponent = 0;
};

inline void scan_mantissa(Cursor& cursor, DecimalScan& scan) {
  bool point_seen = false;
  for (;; cursor.advance()) {
    const char c = cursor.peek();
    if (c == '.' && !point_seen) {
      point_seen = true;
      scan.point = scan.n;
      continue;
    }
    if (!is_digit(c)) break;
    scan.any_digit = true;
    if (c == '0' && scan.n == 0) {
      if (point_seen) --scan.point;  // a leading zero after the point moves the point left
      continue;
    }
    ++scan.n;
    if (scan.n <= significand_digits) scan.m = scan.m * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (!point_seen) scan.point = scan.n;
}

inline void scan_exponent(Cursor& cursor, DecimalScan& scan) {
  const char letter = cursor.peek();
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return;
  cursor.advance();
  bool negative = false;
  if (cursor.take('-')) {
    negative = true;
  } else {
    cursor.take('+');
  }
  for (; is_digit(cursor.peek()); cursor.advance()) {
    const std::int64_t grown = scan.exponent * 10 + (cursor.peek() - '0');
    scan.exponent = grown < exponent_cap ? grown : exponent_cap;
  }
  if (negative) scan.exponent = -scan.exponent;
}

template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Real decimal_number(Cursor& cursor) {
  DecimalScan scan;
  if (cursor.take('-')) {
    scan.negative = true;
  } else {
    cursor.take('+');
  }
  scan_mantissa(cursor, scan);
  if (!scan.any_digit) return 0;
  scan_exponent(cursor, scan);
  Real magnitude = static_cast<Real>(0);
  if (scan.n != 0 && scan.point + scan.exponent >= decimal_range) {
    magnitude = Arithmetic::two_to_127();
  } else if (scan.n != 0 && scan.point + scan.exponent > -decimal_range) {
    const std::int64_t used = scan.n < significand_digits ? scan.n : significand_digits;
    // |E + P| < 4933 and used <= 18, so the power fits 16 bits.
    const auto power = static_cast<std::int16_t>(scan.exponent + scan.point - used);
    magnitude = scale_by_ten_power<Arithmetic>(static_cast<Real>(scan.m), power);
  }
  return scan.negative ? -magnitude : magnitude;
}

// A digit's worth, or -1 for a character that is no digit of any radix.
inline int digit_worth(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline int radix_of_letter(char c) {
  switch (c) {
    case 'B': case 'b': return 2;
    case 'H': case 'h': return 16;
    case 'O': case 'o': case 'Q': case 'q': return 8;
    default: return 0;
  }
}

enum class WidthSuffix { none, percent, one_ampersand, two_ampersands, unsigned_mark };

inline WidthSuffix read_width_suffix(Cursor& cursor) {
  if (cursor.take('%')) return WidthSuffix::percent;
  if (cursor.take('&')) return cursor.take('&') ? WidthSuffix::two_ampersands : WidthSuffix::one_ampersand;
  if (cursor.take('?')) {
    if (cursor.take('?')) cursor.take('?');
    return WidthSuffix::unsigned_mark;
  }
  return WidthSuffix::none;
}

// The value of the literal's bits, by its width and suffix.
inline std::int64_t signed_radix_value(std::uint64_t v, bool leading_zero, WidthSuffix suffix) {
  constexpr std::uint64_t two_15 = 1ull << 15, two_16 = 1ull << 16, two_31 = 1ull << 31, two_32 = 1ull << 32;
  constexpr std::uint64_t two_63 = 1ull << 63;
  if (suffix == WidthSuffix::unsigned_mark) return v < two_63 ? static_cast<std::int64_t>(v) : 0;
  if (leading_zero || v >= two_32) return static_cast<std::int64_t>(v);  // 64-bit two's complement
  const auto value = static_cast<std::int64_t>(v);
  if (suffix == WidthSuffix::two_ampersands) return value;
  if (v >= two_16) return v < two_31 ? value : value - static_cast<std::int64_t>(two_32);
  return (suffix == WidthSuffix::one_ampersand || v < two_15) ? value : value - static_cast<std::int64_t>(two_16);
}

template <typename Real>
Real radix_literal(Cursor& cursor) {
  int radix = radix_of_letter(cursor.peek());
  if (radix != 0) {
    cursor.advance();
  } else {
    radix = 8;
  }
  const int shift = radix == 2 ? 1 : radix == 8 ? 3 : 4;
  const int first = digit_worth(cursor.peek());
  if (first < 0 || first >= radix) return 0;
  const bool leading_zero = first == 0;
  std::uint64_t v = 0;
  for (int worth = first; worth >= 0 && worth < radix; worth = digit_worth(cursor.peek())) {
    if ((v >> (64 - shift)) != 0) return 0;  // a set bit would leave the 64 bits
    v = (v << shift) | static_cast<std::uint64_t>(worth);
    cursor.advance();
  }
  return static_cast<Real>(signed_radix_value(v, leading_zero, read_width_suffix(cursor)));
}

// A leading decimal number or "&" radix literal; anything else gives 0.
template <typename Arithmetic, typename Real = typename Arithmetic::Real>
Real text_to_number(const Text& text) {
  Cursor cursor(text);
  while (cursor.take(' ') || cursor.take('\t') || cursor.take('\n')) {
  }
  if (cursor.take('&')) return radix_literal<Real>(cursor);
  return decimal_number<Arithmetic>(cursor);
}

}  // namespace
}  // namespace qv::decimal
