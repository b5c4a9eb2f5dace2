/*
 * Renders WorkedSteps as HTML with MathML: each paragraph becomes one <p>, a numbered step
 * prefixed with its number and ")". The pieces are taken in order. Program forms go into <samp>
 * after conversion from code page 850 to UTF-8. Ordinary words become escaped text. Each run of
 * formula pieces, together with words made only of signs and blanks, goes into a single <math>
 * element. The helpers write MathML tokens, every minus as U+2212 rather than a hyphen.
 */
#include "app/worked_steps_mathml.h"

#include <cstdint>
#include <string_view>

#include "number/decimal_integer.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

// U+2212, the mathematical minus, used for every negative sign and for every - in operator words.
constexpr std::string_view minus_sign = "\u2212";

// The four characters HTML would read as markup or as the end of an attribute become entities;
// every other byte, UTF-8 included, passes as it is.
void put_escaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
}

void put_mn(std::string& out, std::uint64_t value) {
  out += "<mn>";
  append_decimal(out, Uint128{0, value});
  out += "</mn>";
}

void put_mo(std::string& out, std::string_view sign) {
  out += "<mo>";
  out += sign;
  out += "</mo>";
}

// A negative value as a separate minus operator before its magnitude.
void put_signed(std::string& out, std::int64_t value) {
  if (value < 0) put_mo(out, minus_sign);
  put_mn(out, magnitude_of(value));
}

// Power 0 writes nothing, so a constant term is just its number.
void put_x(std::string& out, int power) {
  if (power == 1) out += "<mi>x</mi>";
  if (power == 2) out += "<msup><mi>x</mi><mn>2</mn></msup>";
}

void put_term(std::string& out, const Term& term, bool first) {
  const Fraction& f = term.coefficient;
  // The sign comes first: a minus always, a plus only after the first term. The number is left out
  // for a coefficient of ±1 on x, so -1·x is −x, while a constant 1 stays 1.
  if (f.numerator < 0) put_mo(out, minus_sign);
  if (f.numerator >= 0 && !first) put_mo(out, "+");
  if (f.denominator != 1) {
    out += "<mfrac>";
    put_mn(out, magnitude_of(f.numerator));
    put_mn(out, magnitude_of(f.denominator));
    out += "</mfrac>";
  } else if (term.power == 0 || magnitude_of(f.numerator) != 1) {
    put_mn(out, magnitude_of(f.numerator));
  }
  put_x(out, term.power);
}

void put_product(std::string& out, const Product& product, bool first) {
  if (product.coefficient < 0) put_mo(out, minus_sign);
  if (product.coefficient >= 0 && !first) put_mo(out, "+");
  const std::uint64_t size = magnitude_of(product.coefficient);
  // The digits are shown for a plain constant, where written_one asks for them, or when the
  // magnitude is not 1: -1 before (6x²+5x+1) gives −(6x²+5x+1), while 2x(3x+1) shows the 2.
  if ((product.brackets.empty() && product.power == 0) || product.written_one || size != 1) put_mn(out, size);
  put_x(out, product.power);
  for (const Bracket& bracket : product.brackets) {
    // Each bracket in a row of its own: its parentheses stretch to what they hold (a fraction),
    // not to the tallest thing on the line (an x²).
    if (bracket.exponent == 2) out += "<msup>";
    out += "<mrow>";
    put_mo(out, "(");
    for (std::size_t i = 0; i < bracket.terms.size(); ++i) put_term(out, bracket.terms[i], i == 0);
    put_mo(out, ")");
    out += "</mrow>";
    if (bracket.exponent == 2) out += "<mn>2</mn></msup>";
  }
}

void put_plus_minus(std::string& out, const PlusMinus& value) {
  // A denominator other than 1 puts the whole ± expression over it; without one, a centre of 0 is
  // left out. The root coefficient is shown when it is not 1 or when the radicand is 1, an integer
  // root: centre 5, coefficient 1, radicand 1, denominator 2 is (5 ± 1)/2, and centre -2 with
  // radicand 2 and denominator 1 is −2 ± √2.
  const bool fraction = value.denominator != 1;
  if (fraction) out += "<mfrac><mrow>";
  if (value.centre != 0 || fraction) put_signed(out, value.centre);
  put_mo(out, "\u00B1");
  if (value.root_coefficient != 1 || value.radicand == Uint128{0, 1}) put_mn(out, magnitude_of(value.root_coefficient));
  if (value.radicand != Uint128{0, 1}) {
    out += "<msqrt><mn>";
    append_decimal(out, value.radicand);
    out += "</mn></msqrt>";
  }
  if (fraction) {
    out += "</mrow><mrow>";
    put_signed(out, value.denominator);
    out += "</mrow></mfrac>";
  }
}

// Words of nothing but blanks and signs join the formulas around them: "Δ = 25 − 24".
bool operator_words(const Piece& piece) {
  // The no-break blank is U+00A0, the bytes C2 A0 in UTF-8.
  return piece.kind == PieceKind::words && piece.text.find_first_not_of(" =+-\xC2\xA0") == std::string::npos &&
         piece.text.find_first_of("=+-") != std::string::npos;
}

void put_math_piece(std::string& out, const Piece& piece) {
  switch (piece.kind) {
    case PieceKind::words:
      // Only =, + and - become operators; blanks and no-break spaces are dropped, since MathML
      // spaces its operators itself.
      for (const char ch : piece.text) {
        if (ch == '=') put_mo(out, "=");
        if (ch == '+') put_mo(out, "+");
        if (ch == '-') put_mo(out, minus_sign);
      }
      break;
    case PieceKind::equation:
      // A continuing equation starts at member 1, which still gets its leading =, so it reads "=
      // 2x(3x+1) + …".
      for (std::size_t i = piece.continues ? 1 : 0; i < piece.members.size(); ++i) {
        if (i > 0) put_mo(out, "=");
        for (std::size_t j = 0; j < piece.members[i].size(); ++j) put_product(out, piece.members[i][j], j == 0);
      }
      break;
    case PieceKind::delta:
      out += "<mi mathvariant=\"normal\">\u0394</mi>";
      break;
    case PieceKind::number:
      if (piece.number.negative) put_mo(out, minus_sign);
      out += "<mn>";
      append_decimal(out, piece.number.magnitude);
      out += "</mn>";
      break;
    case PieceKind::square:
      out += "<msup><mn>";
      append_decimal(out, piece.number.magnitude);
      out += "</mn><mn>2</mn></msup>";
      break;
    case PieceKind::fraction:
      if (piece.fraction.denominator == 1) {
        put_signed(out, piece.fraction.numerator);
      } else {
        if (piece.fraction.numerator < 0) put_mo(out, minus_sign);
        out += "<mfrac>";
        put_mn(out, magnitude_of(piece.fraction.numerator));
        put_mn(out, magnitude_of(piece.fraction.denominator));
        out += "</mfrac>";
      }
      break;
    case PieceKind::root_name:
      // root_index 12 is x with the subscript 1,2; 1 is x1; any other index is x2.
      out += piece.root_index == 12 ? "<msub><mi>x</mi><mrow><mn>1</mn><mo>,</mo><mn>2</mn></mrow></msub>"
             : piece.root_index == 1 ? "<msub><mi>x</mi><mn>1</mn></msub>"
                                     : "<msub><mi>x</mi><mn>2</mn></msub>";
      break;
    case PieceKind::plus_minus:
      put_plus_minus(out, piece.plus_minus);
      break;
    // Never reached from worked_steps_mathml, whose formula runs stop at program forms.
    case PieceKind::program_form:
      break;
  }
}

}  // namespace

std::string worked_steps_mathml(const WorkedSteps& steps) {
  std::string out;
  for (const Paragraph& paragraph : steps.paragraphs) {
    out += "<p>";
    if (paragraph.step > 0) {
      append_decimal(out, paragraph.step);
      out += ") ";
    }
    const std::vector<Piece>& pieces = paragraph.pieces;
    // i is advanced inside each branch: by one for text, or to the end of a formula run.
    for (std::size_t i = 0; i < pieces.size();) {
      const Piece& piece = pieces[i];
      if (piece.kind == PieceKind::program_form) {
        out += "<samp>";
        put_escaped(out, cp850_to_utf8(piece.text));
        out += "</samp>";
        ++i;
      } else if (piece.kind == PieceKind::words && !operator_words(piece)) {
        put_escaped(out, piece.text);
        ++i;
      } else {
        // One <math> for a formula and the signs between its parts.
        out += "<math>";
        std::size_t end = i;
        // The run takes every following piece that is neither a program form nor plain words, so
        // Δ, " = ", a number, " - " and a number share one <math>.
        while (end < pieces.size() && pieces[end].kind != PieceKind::program_form &&
               (pieces[end].kind != PieceKind::words || operator_words(pieces[end]))) {
          ++end;
        }
        // An <mrow> wraps a run of more than one piece and every equation, so a lone number or Δ
        // stays bare.
        if (end - i > 1 || piece.kind == PieceKind::equation) out += "<mrow>";
        for (std::size_t j = i; j < end; ++j) put_math_piece(out, pieces[j]);
        if (end - i > 1 || piece.kind == PieceKind::equation) out += "</mrow>";
        out += "</math>";
        i = end;
      }
    }
    out += "</p>\n";
  }
  return out;
}

}  // namespace qv
