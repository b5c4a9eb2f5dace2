#include "app/typed_coefficients.h"

#include <cstdint>

#include "input/input_field.h"
#include "number/text_to_number.h"

namespace qv {

Extended typed_line_value(const Text& line) { return text_to_number(first_input_field(line)); }

std::int32_t coefficient_keeping_low_32_bits(Extended typed) {
  // Outside the 64-bit range (NaN included) the conversion gives -2^63, whose low half is 0.
  return low_32_bits(truncate_to_int64(round_to_integral(typed)));
}

std::int32_t coefficient_saturating_to_minimum(Extended typed) { return truncate_to_int32(round_to_integral(typed)); }

std::optional<std::int64_t> plain_decimal_integer(std::string_view field) {
  constexpr std::size_t kept_digits = 18;  // the number reader's own: below 10^18, read exactly
  const bool negative = !field.empty() && field.front() == '-';
  std::size_t at = !field.empty() && (field.front() == '-' || field.front() == '+') ? 1 : 0;
  if (at == field.size()) return std::nullopt;
  // Leading zeros are no significant digits; the last digit stays, for "0".
  while (at + 1 < field.size() && field[at] == '0') ++at;
  if (field.size() - at > kept_digits) return std::nullopt;
  std::int64_t value = 0;
  for (; at < field.size(); ++at) {
    if (field[at] < '0' || field[at] > '9') return std::nullopt;
    value = value * 10 + (field[at] - '0');
  }
  return negative ? -value : value;
}

std::int32_t low_32_bits(std::int64_t whole) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

std::int32_t saturated_to_minimum(std::int64_t whole) {
  return whole >= INT32_MIN && whole <= INT32_MAX ? static_cast<std::int32_t>(whole) : INT32_MIN;
}

}  // namespace qv
