/*
 * Recomputes Δ = b²-4ac in 128-bit integers, multiplies out any factors the steps found, then
 * walks each paragraph's pieces in order. Equation members become Polynomials of Rationals, and
 * number, square, difference and ± pieces are matched against their neighbours. Rational stays in
 * lowest terms through make_rational, so same_polynomial can compare coefficients field by field.
 * Across pieces the walk carries only the last equation's right member, whether the trinomial has
 * appeared yet, and whether the roots' name has just been seen.
 */
#pragma once
// An independent check of the worked steps, over exact integers of its own (the compiler's 128-bit
// type): every equation expanded to a polynomial, every Δ chain and square recomputed, every
// x1,2 form compared with (-b ± √Δ)/(2a). Returns the first fault found, or the empty text. Shared
// by the unit tests and the fuzzer.
#include <cstdint>
#include <string>
#include <vector>

#include "app/worked_steps.h"

namespace qv::reference {

// __extension__ keeps pedantic builds from warning about the nonstandard __int128 type.
__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

// Works on magnitudes, so the result is never negative; gcd128(0, 0) is 0.
inline int128 gcd128(int128 x, int128 y) {
  if (x < 0) x = -x;
  if (y < 0) y = -y;
  while (y != 0) {
    const int128 r = x % y;
    x = y;
    y = r;
  }
  return x;
}

// An exact rational, kept in lowest terms with a positive denominator.
struct Rational {
  int128 num = 0, den = 1;
};

// Example: make_rational(6, -4) moves the sign to give -6/4, then divides by the gcd 2 to give
// -3/2.
inline Rational make_rational(int128 num, int128 den) {
  if (den == 1) return {num, 1};
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const int128 g = gcd128(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  return {num, den};
}

inline Rational operator+(Rational x, Rational y) {
  if (x.den == 1 && y.den == 1) return {x.num + y.num, 1};
  const int128 g = gcd128(x.den, y.den);
  // Only den/g of each side is multiplied in. For 1/6 + 1/4, g = 2, the numerator is 1·2 + 1·3 = 5
  // and the denominator 3·4 = 12.
  return make_rational(x.num * (y.den / g) + y.num * (x.den / g), x.den / g * y.den);
}

inline Rational operator*(Rational x, Rational y) {
  if (x.den == 1 && y.den == 1) return {x.num * y.num, 1};
  // Cross-reduce first, so the products stay within 128 bits.
  const int128 g1 = gcd128(x.num, y.den), g2 = gcd128(y.num, x.den);
  // gcd128 returns 0 only when both arguments are 0, and these guards avoid dividing by it. For
  // (2/3)·(9/4): g1 = 2 and g2 = 3, giving (1·3)/(1·2) = 3/2.
  const int128 a = g1 == 0 ? 0 : x.num / g1, d = g1 == 0 ? y.den : y.den / g1;
  const int128 b = g2 == 0 ? 0 : y.num / g2, c = g2 == 0 ? x.den : x.den / g2;
  return make_rational(a * b, c * d);
}

inline bool operator==(Rational x, Rational y) { return x.num == y.num && x.den == y.den; }

// Coefficients by power of x.
using Polynomial = std::vector<Rational>;

inline Polynomial times(const Polynomial& x, const Polynomial& y) {
  // Both factors must be non-empty; degrees p and q give p + q + 1 coefficients.
  Polynomial product(x.size() + y.size() - 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = 0; j < y.size(); ++j) product[i + j] = product[i + j] + x[i] * y[j];
  }
  return product;
}

inline Polynomial plus(Polynomial x, const Polynomial& y) {
  if (x.size() < y.size()) x.resize(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) x[i] = x[i] + y[i];
  return x;
}

// The copies are padded with zero coefficients, so a longer tail of zeros does not make two equal
// polynomials differ.
inline bool same_polynomial(Polynomial x, Polynomial y) {
  const std::size_t n = std::max(x.size(), y.size());
  x.resize(n);
  y.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x[i] == y[i])) return false;
  }
  return true;
}

inline Polynomial monomial(Rational coefficient, int power) {
  Polynomial p(static_cast<std::size_t>(power) + 1);
  p[static_cast<std::size_t>(power)] = coefficient;
  return p;
}

// Each product is coefficient·x^power times each bracket's inner sum, multiplied in
// bracket.exponent times; an exponent of 0 leaves the bracket out. Starting from {0} keeps the
// total non-empty for an empty sum.
inline Polynomial evaluate(const Expression& sum) {
  Polynomial total{Rational{}};
  for (const Product& product : sum) {
    Polynomial p = monomial(make_rational(product.coefficient, 1), product.power);
    for (const Bracket& bracket : product.brackets) {
      Polynomial inside{Rational{}};
      for (const Term& t : bracket.terms) {
        inside = plus(inside, monomial(make_rational(t.coefficient.numerator, t.coefficient.denominator), t.power));
      }
      for (int i = 0; i < bracket.exponent; ++i) p = times(p, inside);
    }
    total = plus(total, p);
  }
  return total;
}

inline int128 wide(const WideSigned& value) {
  const int128 size = static_cast<int128>((static_cast<uint128>(value.magnitude.high) << 64) | value.magnitude.low);
  return value.negative ? -size : size;
}

// Binary search for the floor of the square root, with mid rounded up so that low always advances;
// d = 10 ends at 3. The bound caps the result at 2^40.
inline int128 square_root(int128 d) {
  int128 low = 0, high = int128{1} << 40;
  while (low < high) {
    const int128 mid = (low + high + 1) / 2;
    if (mid * mid <= d) low = mid; else high = mid - 1;
  }
  return low;
}

// The first fault in the steps of a·x²+b·x+c, or "".
inline std::string check_steps(const WorkedSteps& steps) {
  const int128 a = steps.a, b = steps.b, c = steps.c;
  const int128 delta = b * b - 4 * a * c;
  if (wide(steps.discriminant) != delta) return "the discriminant";
  // Coefficients run from the lowest power up, so c sits at index 0.
  const Polynomial trinomial{make_rational(c, 1), make_rational(b, 1), make_rational(a, 1)};
  if (steps.factors) {
    // common_factor·(first_constant + first_x·x)·(second_constant + second_x·x) must expand to
    // exactly c + b·x + a·x².
    const Polynomial found = times(times(monomial(make_rational(steps.common_factor, 1), 0),
                                         Polynomial{make_rational(steps.first_constant, 1), make_rational(steps.first_x, 1)}),
                                   Polynomial{make_rational(steps.second_constant, 1), make_rational(steps.second_x, 1)});
    if (!same_polynomial(found, trinomial)) return "the factors found";
  }
  // Unless b and c are both zero, the steps must offer factors exactly when Δ is a perfect square.
  // For 1, -5, 6, Δ = 1 and r = 1, so factors are required.
  const int128 r = delta < 0 ? -1 : square_root(delta);
  if ((c != 0 || b != 0) && steps.factors != (delta >= 0 && r * r == delta)) return "factors exactly for a square Δ";
  bool the_trinomial_written = false;
  Polynomial last_member;  // of the equation before
  for (const Paragraph& paragraph : steps.paragraphs) {
    const std::vector<Piece>& pieces = paragraph.pieces;
    bool has_delta = false, after_roots_name = false;
    // has_delta covers the whole paragraph before the walk, so a difference anywhere in a Δ
    // paragraph, even before the Δ piece, is held to Δ's value.
    for (const Piece& piece : pieces) has_delta = has_delta || piece.kind == PieceKind::delta;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& piece = pieces[i];
      if (piece.kind == PieceKind::equation) {
        const Polynomial first = evaluate(piece.members.front());
        for (const Expression& member : piece.members) {
          if (!same_polynomial(evaluate(member), first)) return "an equation";
        }
        the_trinomial_written = the_trinomial_written || same_polynomial(first, trinomial);
        // last_member lives outside the paragraph loop, so a continuing equation may follow on
        // from one in an earlier paragraph.
        if (piece.continues && !same_polynomial(first, last_member)) return "an equation going on from the one before";
        last_member = evaluate(piece.members.back());
      }
      // The number two pieces earlier must be the square of this piece's number, for example 49
      // and then 7.
      if (piece.kind == PieceKind::square && (i < 2 || pieces[i - 2].kind != PieceKind::number ||
                                              wide(pieces[i - 2].number) != wide(piece.number) * wide(piece.number))) {
        return "a square";
      }
      // x - y = z, x + y = z
      if (piece.kind == PieceKind::number && i + 4 < pieces.size() && pieces[i + 1].kind == PieceKind::words &&
          (pieces[i + 1].text == "-" || pieces[i + 1].text == "+") && pieces[i + 2].kind == PieceKind::number &&
          pieces[i + 4].kind == PieceKind::number) {
        // Matches a number, "+" or "-", a number, a piece whose text must be " = ", and a number.
        // For 25 - 24 = 1, z is 1, and in a Δ paragraph it must equal Δ.
        const int128 y = wide(pieces[i + 2].number);
        const int128 z = wide(piece.number) + (pieces[i + 1].text == "-" ? -y : y);
        if (pieces[i + 3].text != " = " || z != wide(pieces[i + 4].number)) return "a difference";
        if (has_delta && z != delta) return "Δ's value";
      }
      // Only root_index 12 turns on the ± check; any other root name turns it off again.
      if (piece.kind == PieceKind::root_name) after_roots_name = piece.root_index == 12;
      if (piece.kind == PieceKind::plus_minus && after_roots_name) {
        // (centre ± s·√r)/den = (-b ± √Δ)/(2a): den divides 2a, centre·h = -b, (s·h)²·r = Δ.
        const PlusMinus& pm = piece.plus_minus;
        const int128 two_a = 2 * a;
        // For a = 1, b = -5, Δ = 1 and (5 ± 1·√1)/2: 2 divides 2a = 2, h = 1, 5·1 = -b, and sh² ·
        // 1 = Δ.
        if (pm.denominator == 0 || two_a % pm.denominator != 0) return "a root's denominator";
        const int128 h = two_a / pm.denominator;
        if (pm.centre * h != -b) return "a root's centre";
        const int128 radicand = wide({false, pm.radicand});
        const int128 sh = pm.root_coefficient * (h < 0 ? -h : h);
        // Bounding sh and comparing sh² with Δ/radicand first keeps sh²·radicand from overflowing
        // before the exact test.
        if (sh < 0 || sh > (int128{1} << 40) || radicand <= 0 || sh * sh > delta / radicand ||
            sh * sh * radicand != delta) {
          return "a root's radical";
        }
      }
    }
  }
  // Some equation in the steps must have evaluated to a·x² + b·x + c.
  if (!the_trinomial_written) return "the trinomial itself";
  return "";
}

}  // namespace qv::reference
