#pragma once
// The decimal text of a whole number straight from its bits. For every integer below 10^15 in
// magnitude these are the digits integer_text gives through the extended real (the tests hold
// the two side by side), at a fraction of the cost: the result lines print nothing else.
#include <charconv>
#include <cstdint>
#include <string>

#include "number/wide_integer.h"

namespace qv {

// Appends "-" for a negative value, then the digits.
inline void append_decimal(std::string& text, std::int64_t value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end.ptr);
}

// Appends the digits of a 128-bit magnitude whose high half is below 10^19 (every value below
// 10^38).
inline void append_decimal(std::string& text, Uint128 value) {
  constexpr std::uint64_t ten_to_19 = 10000000000000000000u;
  char digits[24];
  if (value.high == 0) {
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value.low).ptr);
    return;
  }
  const QuotientAndRemainder split = divide(value, ten_to_19);
  text.append(digits, std::to_chars(digits, digits + sizeof digits, split.quotient).ptr);
  char* end = std::to_chars(digits, digits + sizeof digits, split.remainder).ptr;
  text.append(static_cast<std::size_t>(19 - (end - digits)), '0');
  text.append(digits, end);
}

// Appends "-" for a negative value, then the digits; the same limit on the magnitude.
inline void append_decimal(std::string& text, const WideSigned& value) {
  if (value.negative) text += '-';
  append_decimal(text, value.magnitude);
}

}  // namespace qv
