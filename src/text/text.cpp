/*
 * Builds new texts from existing ones and never changes its arguments. Each step that allocates
 * goes through text_or_fallback, so running out of memory records error 7 and yields either the
 * empty text or the source unchanged.
 */
#include "text/text.h"

#include <limits>

namespace qv {

namespace {
// Results longer than the largest 32-bit length are refused before any allocation is tried.
constexpr std::int64_t longest_text = std::numeric_limits<std::int32_t>::max();

Text no_text() { return Text(); }
}  // namespace

Text concat(const Text& left, const Text& right) {
  return text_or_fallback([&] { return left + right; }, no_text);
}

Text char_text(std::int32_t code) {
  if (code == -1) return Text();
  return Text(1, static_cast<char>(static_cast<std::uint8_t>(code & 0xFF)));
}

Text mid_text(const Text& source, std::int32_t start, std::int32_t length) {
  const std::int64_t size = static_cast<std::int64_t>(source.size());
  std::int64_t first = start;
  // Start 0 gives nothing. A negative start maps to size+start+1, so -1 on "abcd" gives first 4,
  // its last byte, and -5 gives 0, which is empty.
  if (first == 0) return Text();
  if (first < 0) {
    first = size + first + 1;
    if (first < 1) return Text();
  }
  if (length <= 0 || first > size) return Text();
  const std::int64_t available = size - first + 1;
  // The length is clipped to what remains: on "abcd", start 3 and length 10 give available 2, so 2
  // bytes are taken.
  const std::int64_t taken = length < available ? length : available;
  return text_or_fallback([&] { return source.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(taken)); },
                          [&] { return source; });
}

Text replace_all(const Text& source, const Text& pattern, const Text& replacement) {
  if (pattern.empty() || source.empty() || pattern.size() > source.size()) return source;
  std::int64_t occurrences = 0;
  // Each search resumes past the previous match, so "aaa" with pattern "aa" counts one occurrence,
  // the same ones the build loop below replaces.
  for (std::size_t at = source.find(pattern); at != Text::npos; at = source.find(pattern, at + pattern.size())) {
    ++occurrences;
  }
  if (occurrences == 0) return source;
  // Knowing the exact length lets the cap be checked first and the buffer reserved only once.
  const std::int64_t result_length =
      static_cast<std::int64_t>(source.size()) +
      occurrences * (static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(pattern.size()));
  if (result_length > longest_text) {
    record_run_time_error(run_time_error_out_of_range);
    return Text();
  }
  return text_or_fallback(
      [&] {
        Text result;
        result.reserve(static_cast<std::size_t>(result_length));
        std::size_t copied = 0;
        for (std::size_t at = source.find(pattern); at != Text::npos; at = source.find(pattern, at + pattern.size())) {
          result.append(source, copied, at - copied);
          result.append(replacement);
          copied = at + pattern.size();
        }
        return result.append(source, copied, Text::npos);
      },
      no_text);
}

Text trim_leading_blanks(const Text& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty text, or one made only of blanks, trims to the empty text.
  if (first == Text::npos) return Text();
  return text_or_fallback([&] { return text.substr(first); }, [&] { return text; });
}

Text trim_trailing_blanks(const Text& text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == Text::npos) return Text();
  return text_or_fallback([&] { return text.substr(0, last + 1); }, [&] { return text; });
}

bool texts_equal(const Text& left, const Text& right) { return left == right; }

}  // namespace qv
