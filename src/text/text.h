#pragma once
// The text value: a sequence of bytes 0-255 with an explicit length; NUL is an ordinary byte.
// Texts are plain values and no operation changes its arguments.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "text/run_time_error.h"

namespace qv {

using Text = std::string;

// The byte at a position, as the unsigned code the console shows.
inline std::uint8_t code_at(const Text& text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// The text that `build` makes; when memory runs out, run-time error 7 is recorded and the
// operation carries on with the text that `fallback` gives, or the empty text when even that
// copy finds no memory.
template <typename Build, typename Fallback>
Text text_or_fallback(Build build, Fallback fallback) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
  }
  record_run_time_error(run_time_error_out_of_memory);
  try {
    return fallback();
  } catch (const std::bad_alloc&) {
    return Text();
  }
}

Text concat(const Text& left, const Text& right);
// -1 gives the empty text; any other code its low 8 bits as one character.
Text char_text(std::int32_t code);
// 1-based start; a negative start counts from the end.
Text mid_text(const Text& source, std::int32_t start, std::int32_t length);
// Non-overlapping occurrences left to right; the replacement is never searched again.
Text replace_all(const Text& source, const Text& pattern, const Text& replacement);
Text trim_leading_blanks(const Text& text);
Text trim_trailing_blanks(const Text& text);
bool texts_equal(const Text& left, const Text& right);

}  // namespace qv
