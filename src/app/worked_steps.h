#pragma once
// I passaggi: the method an Italian textbook uses to factor a·x²+b·x+c, computed as data from the
// coefficients the program read. Two renderers sit on it: worked_steps_text.h (the lines of the
// console and the command line) and worked_steps_mathml.h (the page's panel). It knows no device.
//
// Use:
//   const WorkedSteps steps = worked_steps(a, b, c);                 // a != 0, as read
//   for (const Text& line : worked_steps_lines(steps, 80)) ...       // code page 850 bytes
//   std::string panel = worked_steps_mathml(steps);                  // UTF-8 HTML + MathML
//
// Every equation the steps write is an Equation piece below: a chain of expressions that are all
// the same polynomial. Every form of the program that they quote is a result line of the factor
// search, its text as the search writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "number/wide_integer.h"
#include "text/text.h"

namespace qv {

// numerator / denominator in lowest terms, the denominator positive (1 for an integer).
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// coefficient · x^power, power 0, 1 or 2: "6x²", "-3x", "1/3".
struct Term {
  Fraction coefficient;
  int power = 0;
};

// A bracket of terms, to the power exponent (1 or 2): "(3x+1)", "(x²+2x+1)", "(x+1/3)", "(x+1)²".
struct Bracket {
  std::vector<Term> terms;
  int exponent = 1;
};

// coefficient · x^power · every bracket: "2x(3x+1)", "-(6x²+5x+1)", "4(x+1)(x+1)", "6x²", "3(x)(x)".
struct Product {
  std::int64_t coefficient = 1;
  int power = 0;
  std::vector<Bracket> brackets;
  bool written_one = false;  // the 1 or -1 in front written out: "+ 1(3x+1)" in the raccoglimento parziale
};

// A sum of products, each after its sign: "6x²+2x+3x+1", "2x(3x+1) + 1(3x+1)".
using Expression = std::vector<Product>;

// (centre ± root_coefficient·√radicand) / denominator: "(5 ± 1)/2", "-2 ± √2". A radicand of 1
// is the integer root_coefficient; a denominator of 1 writes no fraction.
struct PlusMinus {
  std::int64_t centre = 0;
  std::int64_t root_coefficient = 1;
  Uint128 radicand{0, 1};
  std::int64_t denominator = 1;
};

enum class PieceKind {
  words,         // text: Italian words, numbers and punctuation (UTF-8, all in code page 850)
  equation,      // members: e1 = e2 = ..., every member the same polynomial in x
  delta,         // the discriminant's letter: Δ where it can be typeset, "Delta" in the lines
  number,        // number, up to Δ's size
  square,        // number²
  fraction,      // fraction, "-1/3"
  root_name,     // x with the index root_index: x1, x2, or 12 for "x1,2"
  plus_minus,    // plus_minus
  program_form,  // text: the factors of one of the program's result lines, "(x-3)(x-2)" (code page 850)
};

struct Piece {
  PieceKind kind = PieceKind::words;
  std::string text;
  std::vector<Expression> members;
  // The first member is the last of the equation before, and is not written: "= 2x(3x+1) + …".
  bool continues = false;
  WideSigned number;
  Fraction fraction;
  int root_index = 0;
  PlusMinus plus_minus;
};

// One paragraph: the title (step 0, first), a numbered step (1, 2, ...) or a continuation of the
// step above (step -1). The lines renderer wraps it; the MathML renderer makes it one <p>.
struct Paragraph {
  int step = -1;
  std::vector<Piece> pieces;
};

struct WorkedSteps {
  std::int32_t a = 1, b = 0, c = 0;  // as read
  // What the raccoglimento totale takes out: the MCD of the coefficients (with x when c = 0),
  // negative when a < 0; and the two factors the method finds (x coefficient, constant), or
  // factors = false when there are no linear factors with integer coefficients.
  std::int64_t common_factor = 1;
  bool factors = false;
  std::int64_t first_x = 0, first_constant = 0, second_x = 0, second_constant = 0;
  WideSigned discriminant;               // b² - 4ac, exact
  std::vector<Text> program_forms;       // the factors of each result line, as the search writes them
  std::vector<Paragraph> paragraphs;
};

// a must not be 0 (the program draws an example instead). Any 32-bit b and c, and any a, the
// coefficients -2147483648 included.
WorkedSteps worked_steps(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace qv
