#include "app/worked_steps_text.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "number/decimal_integer.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

constexpr char square_byte = static_cast<char>(cp850_superscript_two);
constexpr std::string_view indent = "   ";

// A paragraph's text and the places where a line may end: at a blank, which the break drops, or
// before a sign, which starts the next line.
struct Layout {
  std::string text;
  std::vector<std::size_t> blank_breaks;
  std::vector<std::size_t> sign_breaks;
  // Each equation from the blank before it to its end: it starts a line rather than break there.
  std::vector<std::pair<std::size_t, std::size_t>> equations;
  void blank() {
    blank_breaks.push_back(text.size());
    text += ' ';
  }
  void sign_break() { sign_breaks.push_back(text.size()); }
};

// UTF-8 words as code page 850 bytes; every blank a place to break. A character outside the code
// page (the model writes none) shows as "?".
void put_words(Layout& out, std::string_view words) {
  for (std::size_t at = 0; at < words.size();) {
    // Printable ASCII is the same byte in code page 850.
    if (words[at] > ' ' && words[at] < 127) {
      out.text += words[at++];
      continue;
    }
    const int length = std::max(1, utf8_length(static_cast<std::uint8_t>(words[at])));
    const std::optional<char32_t> code_point = decode_utf8(words.substr(at, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
    if (code_point == U' ') {
      out.blank();
      continue;
    }
    if (code_point == U'\u00A0') {  // a blank where no line ends
      out.text += ' ';
      continue;
    }
    const std::optional<std::uint8_t> byte = code_point ? cp850_byte(*code_point) : std::nullopt;
    out.text += byte && *byte >= 32 && *byte != 127 ? static_cast<char>(*byte) : '?';
  }
}

void put_number(Layout& out, std::uint64_t magnitude) { append_decimal(out.text, Uint128{0, magnitude}); }

// coefficient·x^power inside a bracket or a sum of terms: "-3x", "+x²", "+1/3".
void put_term(Layout& out, const Term& term, bool first) {
  const Fraction& f = term.coefficient;
  if (f.numerator < 0) {
    out.text += '-';
  } else if (!first) {
    out.text += '+';
  }
  if (term.power == 0 || f.denominator != 1 || magnitude_of(f.numerator) != 1) {
    put_number(out, magnitude_of(f.numerator));
    if (f.denominator != 1) {
      out.text += '/';
      put_number(out, magnitude_of(f.denominator));
    }
  }
  if (term.power >= 1) out.text += 'x';
  if (term.power == 2) out.text += square_byte;
}

void put_product(Layout& out, const Product& product, bool first, bool spaced) {
  if (!first) {
    if (spaced) out.blank();
    if (!spaced) out.sign_break();
    out.text += product.coefficient < 0 ? '-' : '+';
    if (spaced) out.text += ' ';
  } else if (product.coefficient < 0) {
    out.text += '-';
  }
  const std::uint64_t size = magnitude_of(product.coefficient);
  if ((product.brackets.empty() && product.power == 0) || product.written_one || size != 1) put_number(out, size);
  if (product.power >= 1) out.text += 'x';
  if (product.power == 2) out.text += square_byte;
  for (const Bracket& bracket : product.brackets) {
    out.text += '(';
    for (std::size_t i = 0; i < bracket.terms.size(); ++i) put_term(out, bracket.terms[i], i == 0);
    out.text += ')';
    if (bracket.exponent == 2) out.text += square_byte;
  }
}

void put_expression(Layout& out, const Expression& sum) {
  // Products with brackets stand apart: "2x(3x+1) + 1(3x+1)".
  const bool spaced = std::any_of(sum.begin(), sum.end(), [](const Product& p) { return !p.brackets.empty(); }) &&
                      sum.size() > 1;
  for (std::size_t i = 0; i < sum.size(); ++i) put_product(out, sum[i], i == 0, spaced);
}

void put_signed(Layout& out, std::int64_t value) {
  if (value < 0) out.text += '-';
  put_number(out, magnitude_of(value));
}

void put_plus_minus(Layout& out, const PlusMinus& value) {
  const bool fraction = value.denominator != 1;
  if (fraction) out.text += '(';
  // Only a radical's long form may end a line inside it.
  const bool radical = value.radicand != Uint128{0, 1};
  if (value.centre != 0 || fraction) {
    put_signed(out, value.centre);
    radical ? out.blank() : void(out.text += ' ');
  }
  out.text += '\xF1';  // ±
  radical ? out.blank() : void(out.text += ' ');
  if (!radical) {
    put_number(out, magnitude_of(value.root_coefficient));
  } else {
    if (value.root_coefficient != 1) {
      put_number(out, magnitude_of(value.root_coefficient));
      out.text += '\xFA';  // ·
    }
    put_words(out, "radice di ");
    append_decimal(out.text, value.radicand);
  }
  if (fraction) {
    out.text += ")/";
    if (value.denominator < 0) out.text += '(';
    put_signed(out, value.denominator);
    if (value.denominator < 0) out.text += ')';
  }
}

void put_piece(Layout& out, const Piece& piece) {
  switch (piece.kind) {
    case PieceKind::words:
      put_words(out, piece.text);
      break;
    case PieceKind::equation: {
      // From the last place to break before it: "Quindi" and a no-break blank go with it.
      const bool after_blank = !out.blank_breaks.empty();
      const std::size_t before = after_blank ? out.blank_breaks.back() : 0;
      for (std::size_t i = piece.continues ? 1 : 0; i < piece.members.size(); ++i) {
        if (i > 0) {
          if (i > 1 || !piece.continues) out.blank();
          out.text += "= ";
        }
        put_expression(out, piece.members[i]);
      }
      if (after_blank) out.equations.emplace_back(before, out.text.size());
      break;
    }
    case PieceKind::delta:
      out.text += "Delta";
      break;
    case PieceKind::number:
      append_decimal(out.text, piece.number);
      break;
    case PieceKind::square:
      append_decimal(out.text, piece.number);
      out.text += square_byte;
      break;
    case PieceKind::fraction:
      put_signed(out, piece.fraction.numerator);
      if (piece.fraction.denominator != 1) {
        out.text += '/';
        put_number(out, magnitude_of(piece.fraction.denominator));
      }
      break;
    case PieceKind::root_name:
      out.text += piece.root_index == 12 ? "x1,2" : piece.root_index == 1 ? "x1" : "x2";
      break;
    case PieceKind::plus_minus:
      put_plus_minus(out, piece.plus_minus);
      break;
    case PieceKind::program_form:
      out.text += piece.text;
      break;
  }
}

// Greedy: each line takes as much as fits and ends at the last place to break; a piece longer
// than a whole line is cut at the width.
void wrap(std::vector<Text>& lines, Layout& layout, std::string_view first_prefix, std::size_t width) {
  std::vector<std::pair<std::size_t, bool>> breaks;  // position, the blank dropped
  for (const std::size_t at : layout.blank_breaks) breaks.emplace_back(at, true);
  for (const std::size_t at : layout.sign_breaks) breaks.emplace_back(at, false);
  std::sort(breaks.begin(), breaks.end());
  const std::string& text = layout.text;
  std::size_t from = 0;
  std::string_view prefix = first_prefix;
  while (from < text.size()) {
    const std::size_t room = width - prefix.size();
    std::size_t end = text.size(), next = text.size();
    if (text.size() - from > room) {
      end = next = from + room;
      for (const auto& [at, blank] : breaks) {
        if (at <= from) continue;
        if (at - from > room) break;
        end = at;
        next = blank ? at + 1 : at;
      }
      // An equation cut on this line that fits whole on the next one moves there.
      for (const auto& [blank_before, equation_end] : layout.equations) {
        if (blank_before > from && blank_before < end && end < equation_end &&
            equation_end - blank_before - 1 <= width - indent.size()) {
          end = blank_before;
          next = blank_before + 1;
        }
      }
    }
    lines.push_back(std::string(prefix) + text.substr(from, end - from));
    from = next;
    while (from < text.size() && text[from] == ' ') ++from;
    prefix = indent;
  }
}

}  // namespace

std::vector<Text> worked_steps_lines(const WorkedSteps& steps, std::size_t width) {
  width = std::max(width, narrowest_steps_width);
  std::vector<Text> lines;
  for (const Paragraph& paragraph : steps.paragraphs) {
    Layout layout;
    for (const Piece& piece : paragraph.pieces) put_piece(layout, piece);
    std::string prefix;
    if (paragraph.step > 0) {
      append_decimal(prefix, paragraph.step);
      prefix += ") ";
    } else if (paragraph.step < 0) {
      prefix = indent;
    }
    wrap(lines, layout, prefix, width);
  }
  return lines;
}

}  // namespace qv
