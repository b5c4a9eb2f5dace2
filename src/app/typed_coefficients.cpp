#include "app/typed_coefficients.h"

#include "input/input_field.h"
#include "number/text_to_number.h"

namespace qv {

Extended typed_line_value(const Text& line) { return text_to_number(first_input_field(line)); }

std::int32_t coefficient_keeping_low_32_bits(Extended typed) {
  // Outside the 64-bit range (NaN included) the conversion gives -2^63, whose low half is 0.
  const auto whole = static_cast<std::uint64_t>(truncate_to_int64(round_to_integral(typed)));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

std::int32_t coefficient_saturating_to_minimum(Extended typed) { return truncate_to_int32(round_to_integral(typed)); }

}  // namespace qv
