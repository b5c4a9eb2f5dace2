/*
 * Binds the shared decimal templates to extended arithmetic; integer_text strips the leading and
 * trailing blanks from number_text's output.
 */
#include "number/number_text.h"

#include <cstdint>

#include "number/decimal_formatter.h"

namespace qv {

// p is signed, so a negative p scales the value down.
Extended scale_by_ten_power(Extended value, std::int16_t p) {
  return decimal::scale_by_ten_power<decimal::ExtendedArithmetic>(value, p);
}

Text number_text(Extended value) {
  return text_or_fallback([&] { return decimal::number_text<decimal::ExtendedArithmetic>(value); },
                          [] { return Text(); });
}

Text integer_text(Extended value) { return trim_trailing_blanks(trim_leading_blanks(number_text(value))); }

}  // namespace qv
