#pragma once
// The decimal text of a whole number straight from its bits. For every integer below 10^15 in
// magnitude these are the digits integer_text gives through the extended real (the tests hold
// the two side by side), at a fraction of the cost: the result lines print nothing else.
#include <charconv>
#include <cstdint>
#include <string>

namespace qv {

// Appends "-" for a negative value, then the digits.
inline void append_decimal(std::string& text, std::int64_t value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end.ptr);
}

}  // namespace qv
