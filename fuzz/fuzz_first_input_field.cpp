// Any typed line yields a field that is a contiguous piece of it, cut by the field rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "input/input_field.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qv::Text line(reinterpret_cast<const char*>(data), size);
  const qv::Text field = qv::first_input_field(line);
  const std::size_t start = line.find_first_not_of(' ');
  if (start == qv::Text::npos) {
    if (!field.empty()) std::abort();
    return 0;
  }
  if (line[start] == '"') {
    // The field sits right after the opening quote and is closed by a quote or the line's end.
    const std::size_t end = start + 1 + field.size();
    if (end > line.size() || line.compare(start + 1, field.size(), field) != 0) std::abort();
    if (field.find('"') != qv::Text::npos || (end < line.size() && line[end] != '"')) std::abort();
    return 0;
  }
  // A plain field starts at the first non-blank, holds no comma and ends in no blank.
  if (line.compare(start, field.size(), field) != 0 || field.find(',') != qv::Text::npos) std::abort();
  if (!field.empty() && field.back() == ' ') std::abort();
  const std::size_t rest = line.find_first_not_of(' ', start + field.size());
  if (rest != qv::Text::npos && line[rest] != ',') std::abort();
  return 0;
}
