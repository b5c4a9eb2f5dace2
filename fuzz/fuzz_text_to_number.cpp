// Any bytes convert without a fault; the number's text stays short, and integers below 10^15
// come back unchanged from their text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "number/number_text.h"
#include "number/text_to_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qv::Text typed(reinterpret_cast<const char*>(data), size);
  const qv::Extended number = qv::text_to_number(typed);
  const qv::Text shown = qv::number_text(number);
  if (shown.size() > 23 || shown.find_first_not_of(" -+0123456789.E") != qv::Text::npos) std::abort();
  const bool small_integer = abs(number) < 1000000000000000 && number == round_to_integral(number);
  if (small_integer && qv::text_to_number(shown) != number) std::abort();
  return 0;
}
