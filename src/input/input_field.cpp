#include "input/input_field.h"

namespace qv {

namespace {

Text field_of(const Text& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == Text::npos) return Text();
  if (line[start] == '"') {
    // Quoted: up to the closing quote, or to the end when it never comes; nothing is trimmed.
    const std::size_t close = line.find('"', start + 1);
    const std::size_t end = close == Text::npos ? line.size() : close;
    return line.substr(start + 1, end - start - 1);
  }
  const std::size_t comma = line.find(',', start);
  return trim_trailing_blanks(line.substr(start, comma == Text::npos ? Text::npos : comma - start));
}

}  // namespace

Text first_input_field(const Text& line) {
  return text_or_fallback([&] { return field_of(line); }, [] { return Text(); });
}

}  // namespace qv
