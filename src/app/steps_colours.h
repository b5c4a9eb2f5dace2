#pragma once
// The colours of i passaggi, the same on the screen and on the command line: the title line and
// each step's name stand out as a result line's trinomial does, the rest is plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/result_lines.h"

namespace qv {

// The title and the step names, e.g. "I passaggi per 6x²+5x+1" and "1) Raccoglimento totale:".
constexpr std::int32_t colour_steps_name = colour_result_header;
// The rest on the screen: the console's own light grey. The command line writes it in the
// stream's own colours, which a terminal of any theme shows legibly.
constexpr std::int32_t colour_steps_text = 7;

// How many leading bytes of a line of worked_steps_lines are a name: the whole of the first
// line (the title); in a step's first line ("2) ...", never wrapped there) its number and the
// words up to the first colon, or the number alone when it has none; nothing in a line that
// goes on from the one above (it starts with blanks).
inline std::size_t steps_name_length(std::string_view line, bool first_line) {
  if (first_line) return line.size();
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0 || line.substr(digits, 2) != ") ") return 0;
  const std::size_t colon = line.find(':', digits);
  return colon == std::string_view::npos ? digits + 1 : colon + 1;
}

}  // namespace qv
