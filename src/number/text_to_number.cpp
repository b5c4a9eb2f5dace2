/*
 * Binds the generic decimal scanner to extended arithmetic for text_to_number.
 */
#include "number/text_to_number.h"

#include "number/decimal_scanner.h"

namespace qv {

Extended text_to_number(const Text& text) { return decimal::text_to_number<decimal::ExtendedArithmetic>(text); }

}  // namespace qv
