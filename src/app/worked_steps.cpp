/*
 * Turns the coefficients a, b and c into WorkedSteps: a title and numbered paragraphs of Italian
 * words, equations and numbers that factor a·x²+b·x+c the textbook way. worked_steps runs the
 * method in order. It takes out the MCD, then searches for two integers with sum S and product P
 * through sum_and_product. It then writes either the product for a first coefficient of 1 or the
 * split middle term with a raccoglimento parziale, then a verifica and a check with Δ. Last come
 * the factor search's own result lines, each with how it matches the factors found. Writer appends
 * every piece to the paragraph opened last, so title, step or more must come before any piece; the
 * factors found are also stored as numbers in the result, where relation compares them with the
 * search's lines.
 */
#include "app/worked_steps.h"

#include <string_view>
#include <utility>

#include "app/factor_search.h"
#include "number/decimal_integer.h"

namespace qv {

namespace {

// The pairs of divisors the steps try one by one: as many as a student would write out.
constexpr int most_pairs_listed = 4;
// Divisors above this are not tried: the search then falls back on S²-4P even when it has listed
// fewer than most_pairs_listed pairs.
constexpr std::int64_t largest_divisor_tried = 64;
// Past this a·c the verifica skips the bracket with its like terms summed, to keep the lines few.
constexpr std::uint64_t largest_product_shown_summed = 1000000;
// Square factors are taken out of a radicand by these primes; what is left may keep a square
// factor of a larger prime, and the equation stays true.
constexpr std::int64_t small_primes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53,
                                         59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};

// A signed integer as its decimal digits in a new string, so that words can be joined with +.
std::string decimal(std::int64_t value) {
  std::string text;
  append_decimal(text, value);
  return text;
}

// "(-1)" for a negative factor of a written product, "6" for a positive one.
std::string factor_decimal(std::int64_t value) { return value < 0 ? "(" + decimal(value) + ")" : decimal(value); }

// In lowest terms, the denominator positive; the denominator must not be 0.
Fraction reduced(std::int64_t numerator, std::int64_t denominator) {
  // The sign of the denominator is carried into the divisor, so both signs flip when the
  // denominator is negative: with gcd giving 3, reduced(3, -6) is -1/2.
  const std::int64_t common = gcd(numerator, denominator) * (denominator < 0 ? -1 : 1);
  return {numerator / common, denominator / common};
}

// An integer coefficient, denominator 1.
Term term(std::int64_t coefficient, int power) { return {{coefficient, 1}, power}; }

// p·x + q without a zero term.
Bracket linear(std::int64_t p, std::int64_t q) {
  Bracket bracket;
  // linear(1, 0) holds x alone and is written "(x)" when used as a bracket, as in the monomial
  // case; with both numbers 0 the bracket is empty.
  if (p != 0) bracket.terms.push_back(term(p, 1));
  if (q != 0) bracket.terms.push_back(term(q, 0));
  return bracket;
}

// a·x²+b·x+c as one bracket, the terms that are 0 left out.
Bracket quadratic(std::int64_t a, std::int64_t b, std::int64_t c) {
  Bracket bracket;
  if (a != 0) bracket.terms.push_back(term(a, 2));
  if (b != 0) bracket.terms.push_back(term(b, 1));
  if (c != 0) bracket.terms.push_back(term(c, 0));
  return bracket;
}

// A bracket's terms as a sum outside brackets.
Expression sum_of(const Bracket& bracket) {
  Expression sum;
  // Only the numerator of each coefficient is kept, so the bracket must hold integer terms; each
  // term becomes a product with no brackets.
  for (const Term& t : bracket.terms) sum.push_back({t.coefficient.numerator, t.power, {}, false});
  return sum;
}

// The trinomial as a sum without brackets: polynomial(6, 5, 1) is 6x²+5x+1 and polynomial(1, 0,
// -4) is x²-4.
Expression polynomial(std::int64_t a, std::int64_t b, std::int64_t c) { return sum_of(quadratic(a, b, c)); }

// coefficient·factors, a repeated factor written as a square; x alone (0 constant) as a power of x.
Product product_of(std::int64_t coefficient, const Bracket& first, const Bracket& second, bool first_is_x,
                   bool second_is_x) {
  Product product{coefficient, 0, {}, false};
  // A factor that is x alone goes into the power of x, not into a bracket.
  if (first_is_x) ++product.power;
  if (second_is_x) ++product.power;
  // Two two-term brackets with equal coefficients, neither of them x, are one square: (x+1)(x+1)
  // becomes (x+1)². The powers are not compared, which holds for brackets made by linear with both
  // numbers non-zero.
  if (!first_is_x && !second_is_x && first.terms.size() == second.terms.size() && first.terms.size() == 2 &&
      first.terms[0].coefficient == second.terms[0].coefficient &&
      first.terms[1].coefficient == second.terms[1].coefficient) {
    Bracket square = first;
    square.exponent = 2;
    product.brackets.push_back(std::move(square));
    return product;
  }
  if (!first_is_x) product.brackets.push_back(first);
  if (!second_is_x) product.brackets.push_back(second);
  return product;
}

// The paragraphs as they are written: numbered steps and their continuations.
class Writer {
 public:
  // Holds a reference to the paragraphs, which must outlive it; step_ counts the numbered steps,
  // so step() numbers them 1, 2, 3 in call order.
  explicit Writer(std::vector<Paragraph>& paragraphs) : paragraphs_(paragraphs) {}
  Writer& title() {
    paragraphs_.push_back({0, {}});
    return *this;
  }
  Writer& step() {
    // Pre-increment: the first step is 1.
    paragraphs_.push_back({++step_, {}});
    return *this;
  }
  Writer& more() {
    // -1: no number of its own, read as going on from the step above.
    paragraphs_.push_back({-1, {}});
    return *this;
  }
  Writer& words(std::string_view text) {
    std::vector<Piece>& pieces = paragraphs_.back().pieces;
    // Consecutive words join into one piece, so text written in several calls reads as one, while
    // " = " after a number stays a piece of its own. The MathML renderer decides from a whole
    // piece whether it holds only signs.
    if (!pieces.empty() && pieces.back().kind == PieceKind::words) {
      pieces.back().text += text;
    } else {
      add(PieceKind::words).text = text;
    }
    return *this;
  }
  Writer& equation(std::vector<Expression> members) {
    add(PieceKind::equation).members = std::move(members);
    return *this;
  }
  // An equation that goes on from the last member of the one before: "= 2x(3x+1) + 1(3x+1)".
  Writer& continued_equation(std::vector<Expression> members) {
    Piece& piece = add(PieceKind::equation);
    piece.members = std::move(members);
    piece.continues = true;
    return *this;
  }
  Writer& delta() {
    add(PieceKind::delta);
    return *this;
  }
  Writer& number(const WideSigned& value) {
    add(PieceKind::number).number = value;
    return *this;
  }
  Writer& square(std::uint64_t base) {
    // A non-negative wide number holding base; the piece is drawn as base².
    add(PieceKind::square).number = {false, {0, base}};
    return *this;
  }
  Writer& fraction(const Fraction& value) {
    add(PieceKind::fraction).fraction = value;
    return *this;
  }
  Writer& root_name(int index) {
    add(PieceKind::root_name).root_index = index;
    return *this;
  }
  Writer& plus_minus(const PlusMinus& value) {
    add(PieceKind::plus_minus).plus_minus = value;
    return *this;
  }
  Writer& program_form(std::string text) {
    add(PieceKind::program_form).text = std::move(text);
    return *this;
  }

 private:
  Piece& add(PieceKind kind) {
    // Every piece lands in the paragraph opened last, so title, step or more must have been called
    // first.
    Piece& piece = paragraphs_.back().pieces.emplace_back();
    piece.kind = kind;
    return piece;
  }
  std::vector<Paragraph>& paragraphs_;
  int step_ = 0;
};

// "MCD(6, 5, 1)": the magnitudes of the coefficients that are not 0.
std::string common_divisor_text(std::int64_t a, std::int64_t b, std::int64_t c) {
  // a is always written, since it is never 0 here; b and c are written only when non-zero, as in
  // MCD(6, 5, 1), or MCD(3, 6) for c = 0.
  std::string text = "MCD(" + decimal(static_cast<std::int64_t>(magnitude_of(a)));
  if (b != 0) text += ", " + decimal(static_cast<std::int64_t>(magnitude_of(b)));
  if (c != 0) text += ", " + decimal(static_cast<std::int64_t>(magnitude_of(c)));
  return text + ")";
}

// x / divisor for any x; the divisor must not be 0.
Uint128 quotient_of(Uint128 x, std::uint64_t divisor) {
  // Long division in two steps: the high word by the divisor, then its remainder joined to the low
  // word. That remainder is below the divisor, so the second quotient fits in 64 bits. {1, 0},
  // which is 2^64, divided by 2 gives {0, 2^63}.
  return {x.high / divisor, divide({x.high % divisor, x.low}, divisor).quotient};
}

// √radicand as root_coefficient·√rest, the square factors of small primes taken out.
void take_out_squares(Uint128& radicand, std::int64_t& root_coefficient) {
  // Each prime's square is divided out as often as it goes: for 72, 4 once leaves 18 and 9 once
  // leaves 2, so root_coefficient is multiplied by 2·3 and √72 becomes 6√2. The non-zero check
  // keeps 0, which every square divides, from looping.
  for (const std::int64_t p : small_primes) {
    const auto square = static_cast<std::uint64_t>(p * p);
    while (radicand != Uint128{} && remainder_of(radicand, square) == 0) {
      radicand = quotient_of(radicand, square);
      root_coefficient *= p;
    }
  }
  // What is left may itself be the square of a prime past the list, say 127²; then all of it comes
  // out and the radicand becomes 1, which PlusMinus reads as an integer root.
  const std::uint64_t root = square_root_floor(radicand);
  if (full_product(root, root) == radicand) {
    root_coefficient *= static_cast<std::int64_t>(root);
    radicand = {0, 1};
  }
}

struct Pair {
  std::int64_t first, second;
};

// The two numbers with sum S and product P (a·c), found by the pairs of divisors of P or, when
// there are too many to try, from S² - 4P, which is Δ when nothing was taken out but a sign
// (delta_shown then); their signs reasoned first.
bool sum_and_product(Writer& write, std::int64_t sum, std::int64_t product, bool is_delta, Pair& found,
                     bool& delta_shown) {
  const std::string s = decimal(sum);
  // worked_steps calls this only with c ≠ 0, so P is not 0 and the two numbers either agree in
  // sign or differ.
  if (product > 0) {
    write.more().words("P\u00A0>\u00A00: concordi");
    if (sum > 0) write.words("; S\u00A0>\u00A00: tutti e due positivi.");
    if (sum < 0) write.words("; S\u00A0<\u00A00: tutti e due negativi.");
    if (sum == 0) write.words("; S\u00A0=\u00A00: dovrebbero essere opposti, impossibile.");
  } else {
    write.more().words("P\u00A0<\u00A00: discordi");
    if (sum > 0) write.words("; S\u00A0>\u00A00: è positivo quello più grande in valore assoluto.");
    if (sum < 0) write.words("; S\u00A0<\u00A00: è negativo quello più grande in valore assoluto.");
    if (sum == 0) write.words("; S\u00A0=\u00A00: opposti.");
  }
  const std::uint64_t size = magnitude_of(product);
  // The sign of S decides the signs. With P > 0 both numbers take it; with P < 0 the larger in
  // magnitude takes it and the smaller takes the other. For S = -1, P = -6: d = 1 gives 1 and -6,
  // sum -5; d = 2 gives 2 and -3, sum -1, a match.
  const std::int64_t sign = sum < 0 ? -1 : 1;
  Pair tried[most_pairs_listed];
  int count = 0;
  bool matched = false, complete = false;
  // Divisors d run up from 1 to √|P|, each with its pair |P|/d. The square check comes first, so a
  // search that has seen every pair counts as complete even at the cap. Otherwise the loop stops
  // past 64, or after four listed pairs without a match.
  for (std::uint64_t d = 1;; ++d) {
    if (d * d > size) {
      complete = true;
      break;
    }
    if (d > largest_divisor_tried || count == most_pairs_listed) break;
    if (size % d != 0) continue;
    const auto small = static_cast<std::int64_t>(d), large = static_cast<std::int64_t>(size / d);
    tried[count++] = product > 0 ? Pair{sign * small, sign * large} : Pair{-sign * small, sign * large};
    if (tried[count - 1].first + tried[count - 1].second == sum) {
      matched = true;
      break;
    }
  }
  // The pairs are listed when one matched, or when every pair was tried and none did; for S = 5, P
  // = 6 this writes 1+6 = 7 no; 2+3 = 5 sì.
  if (matched || (complete && count > 0)) {
    write.more().words("Coppie con prodotto " + decimal(product) + ": ");
    for (int i = 0; i < count; ++i) {
      const Pair& p = tried[i];
      const bool yes = p.first + p.second == sum;
      // "-1-6 = -7 no", with no-break spaces: a line never ends in the middle of a pair.
      write.words((i > 0 ? "; " : "") + decimal(p.first) + (p.second < 0 ? "" : "+") + decimal(p.second) +
                  "\u00A0=\u00A0" + decimal(p.first + p.second) + (yes ? "\u00A0sì" : "\u00A0no"));
    }
    write.words(".");
    if (matched) {
      found = tried[count - 1];
      return true;
    }
    write.more().words("Nessuna coppia ha somma " + s + ": non ci sono fattori con coefficienti interi.");
    return false;
  }
  // Too many pairs: the two numbers are the roots of t² - S·t + P, so S²-4P must be a perfect
  // square. With S = 50, P = 600, four pairs fail; then 2500-2400 = 100 = 10² gives (50-10)/2 = 20
  // and (50+10)/2 = 30.
  const WideSigned four_p = wide_product(4, product);
  const WideSigned rest = wide_product(sum, sum) - four_p;
  write.more().words("Troppe coppie da provare: ");
  // With nothing but a sign taken out, S = ±b and P = a·c, so S²-4P is Δ itself and the Δ check
  // later only adds its sign.
  if (is_delta) {
    write.words("uso ").delta().words(" = S²-4P = ");
    delta_shown = true;
  } else {
    write.words("calcolo S²-4P = ");
  }
  // A negative 4P is written as + and its magnitude.
  write.number(wide_product(sum, sum)).words(four_p.negative ? "+" : "-").number({false, four_p.magnitude});
  write.words(" = ").number(rest);
  const std::uint64_t root = rest.negative ? 0 : square_root_floor(rest.magnitude);
  if (rest.negative || full_product(root, root) != rest.magnitude) {
    write.words(rest.negative ? " < 0" : ", non è un quadrato");
    write.words(": nessuna coppia di interi va bene.");
    return false;
  }
  const auto k = static_cast<std::int64_t>(root);
  // S and k have the same parity, since S² - k² = 4P, so both halves are exact.
  found = {(sum - k) / 2, (sum + k) / 2};
  write.words(" = ").square(root).words(", m, n = ").plus_minus({sum, k, {0, 1}, 2});
  write.words(" = " + decimal(found.first) + " e " + decimal(found.second) + ".");
  return true;
}

// A linear factor as its x coefficient and constant: {3, 1} is 3x+1, {1, 0} is x.
struct Factor {
  std::int64_t x, constant;
  friend bool operator==(const Factor&, const Factor&) = default;
};

// The same factor times -1.
Factor negated(Factor f) { return {-f.x, -f.constant}; }

// Why a result line of the program is the product the steps found: the order, the signs.
std::string relation(const FactorisationNumbers& line, std::int64_t common_factor, Factor first, Factor second) {
  // A result line's factors as Factor values, a missing constant read as 0.
  const Factor l1{line.first.x_coefficient, line.first.has_constant ? line.first.constant : 0};
  const Factor l2{line.second.x_coefficient, line.second.has_constant ? line.second.constant : 0};
  // Both orders are tried, and each factor may match up to its sign. The line's multiplier times
  // those sign flips must equal the common factor the steps took out, or the order is rejected.
  // For first {3, 1}, second {2, 1} and common 1, a line -1·(-3x-1)(2x+1) gives meno nel primo
  // fattore.
  for (const bool swapped : {false, true}) {
    const Factor f1 = swapped ? second : first, f2 = swapped ? first : second;
    if ((l1 != f1 && l1 != negated(f1)) || (l2 != f2 && l2 != negated(f2))) continue;
    const bool minus1 = l1 != f1, minus2 = l2 != f2;
    if (line.multiplier * (minus1 ? -1 : 1) * (minus2 ? -1 : 1) != common_factor) continue;
    std::string text;
    if (swapped) text = "fattori scambiati";
    if (minus1 || minus2) {
      text += text.empty() ? "" : " e ";
      text += minus1 && minus2 ? "segni cambiati in tutti e due i fattori"
              : minus1         ? "meno nel primo fattore"
                               : "meno nel secondo fattore";
    }
    if (!text.empty()) return text;
    // The steps write a repeated factor as a square, the program as a product.
    return first == second && first.constant != 0 ? "il quadrato scritto per esteso" : "uguale";
  }
  // Reached when no order and sign pattern matches the line's factors and multiplier.
  return "lo stesso prodotto";
}

}  // namespace

// a, b and c are widened to 64 bits, so b² and the bracket's a·c fit without overflow.
WorkedSteps worked_steps(std::int32_t a32, std::int32_t b32, std::int32_t c32) {
  WorkedSteps steps;
  steps.a = a32;
  steps.b = b32;
  steps.c = c32;
  const std::int64_t a = a32, b = b32, c = c32;
  Writer write(steps.paragraphs);
  const Expression trinomial = polynomial(a, b, c);
  write.title().words("I passaggi per ").equation({trinomial});

  // Raccoglimento totale.
  const std::int64_t g = gcd(gcd(a, b), c);
  // common carries a's sign, so big_a is positive and a negative a is taken out with its minus:
  // -6x²-5x-1 gives common -1 and the bracket 6x²+5x+1.
  const std::int64_t common = a < 0 ? -g : g;
  const std::int64_t big_a = a / common, big_b = b / common, big_c = c / common;
  steps.common_factor = common;
  Factor first{0, 0}, second{0, 0};
  bool delta_shown = false;  // Δ already computed in the search for the two numbers
  // Written before x or a bracket: empty for 1, "-" for -1, the digits otherwise, as in raccolgo
  // -2x.
  const std::string take_out = common == 1 ? "" : common == -1 ? "-" : decimal(common);
  // b = c = 0: a·x² is a times x times x, written a(x)(x), and both factors found are x.
  if (c == 0 && b == 0) {
    write.step().words("Raccoglimento totale: b = 0 e c = 0, resta il monomio ").equation({trinomial});
    write.words(", il prodotto di " + decimal(a) + " per x per x:");
    write.words(" ").equation({trinomial, {{common, 0, {linear(1, 0), linear(1, 0)}, false}}});
    steps.factors = true;
    first = second = {1, 0};
  } else if (c == 0) {
    write.step().words("Raccoglimento totale: c = 0, x è in comune; " + common_divisor_text(a, b, 0) + " = " +
                       decimal(g));
    write.words(a < 0 ? " e a\u00A0<\u00A00: raccolgo " + take_out + "x:" : g == 1 ? ":" : ": raccolgo " + take_out + "x:");
    write.words(" ").equation({trinomial, {{common, 1, {linear(big_a, big_b)}, false}}});
    steps.factors = true;
    first = {1, 0};
    second = {big_a, big_b};
    write.step().words("Verifica: ").equation({{{common, 1, {linear(big_a, big_b)}, false}}, trinomial});
  } else {
    write.step().words("Raccoglimento totale: " + common_divisor_text(a, b, c) + " = " + decimal(g));
    if (common == 1) {
      write.words(", non c'è niente da raccogliere.");
    } else {
      write.words(common == -1 ? ", a\u00A0<\u00A00: raccolgo il segno meno:"
                               : a < 0 ? ", a\u00A0<\u00A00: raccolgo " + take_out + ":" : ":");
      write.words(" ").equation({trinomial, {{common, 0, {quadratic(big_a, big_b, big_c)}, false}}});
    }

    // Two numbers with sum S and product P.
    const std::int64_t product = big_a * big_c;  // below 2^62 in magnitude
    // With big_a = 1 the two numbers are the constants of the factors; otherwise P is big_a·big_c,
    // the product of the two parts of the split middle term.
    if (big_a == 1) {
      write.step().words("a = 1: cerco m, n con somma S = " + decimal(big_b) + " e prodotto P = " +
                         decimal(big_c) + ".");
    } else {
      write.step().words("a = " + decimal(big_a) + ": cerco m, n con somma S = " +
                         decimal(big_b) + " e prodotto P = a·c = " + decimal(big_a) + "·" + factor_decimal(big_c) +
                         " = " + decimal(product) + ".");
    }
    Pair pair{0, 0};
    // Passing common = ±1 tells the search that S²-4P would be Δ.
    steps.factors = sum_and_product(write, big_b, product, common == 1 || common == -1, pair, delta_shown);
    const Expression bracket = polynomial(big_a, big_b, big_c);
    if (steps.factors && big_a == 1) {
      first = {1, pair.first};
      second = {1, pair.second};
      // (x+m)(x+n), and when m = n also (x+m)²: for x²+2x+1, m = n = 1.
      std::vector<Expression> members{bracket, {{1, 0, {linear(1, pair.first), linear(1, pair.second)}, false}}};
      if (pair.first == pair.second) members.push_back({product_of(1, linear(1, pair.first), linear(1, pair.second), false, false)});
      write.more().words("Quindi ").equation(std::move(members));
    } else if (steps.factors) {
      // The middle term split into m·x + n·x, with m + n = big_b and m·n = big_a·big_c.
      const Expression split{{big_a, 2, {}, false}, {pair.first, 1, {}, false}, {pair.second, 1, {}, false}, {big_c, 0, {}, false}};
      write.step().words("Spezzo il termine di primo grado: ").equation({bracket, split});
      // h1 = gcd(big_a, m) comes out of the first two terms, leaving (big_a/h1·x + m/h1). Since
      // m·n = big_a·big_c and big_a/h1 is coprime to m/h1, big_a/h1 divides n, so h2 is exact. For
      // 6x²+5x+1, m = 2 and n = 3: h1 = 2, the binomial is 3x+1 and h2 = 1, so 2x(3x+1) + 1(3x+1)
      // = (3x+1)(2x+1).
      const std::int64_t h1 = gcd(big_a, pair.first);
      const Bracket binomial = linear(big_a / h1, pair.first / h1);
      const std::int64_t h2 = pair.second / (big_a / h1);
      first = {big_a / h1, pair.first / h1};
      second = {h1, h2};
      // The second product has written_one set, so the 1 in + 1(3x+1) is shown.
      const Expression grouped{{h1, 1, {binomial}, false}, {h2, 0, {binomial}, true}};
      std::vector<Expression> members{split, grouped, {{1, 0, {binomial, linear(h1, h2)}, false}}};
      if (first == second) members.push_back({product_of(1, binomial, binomial, false, false)});
      // continued_equation leaves out the split, which is already the last member of the equation
      // above.
      write.step().words("Raccoglimento parziale: ").continued_equation(std::move(members));
    }
    if (steps.factors) {
      // Verifica: the product expanded back.
      const Product found = product_of(common, linear(first.x, first.constant), linear(second.x, second.constant), false, false);
      const Bracket expanded{{term(first.x * second.x, 2), term(first.x * second.constant, 1),
                              term(first.constant * second.x, 1), term(first.constant * second.constant, 0)},
                             1};
      // With common 1 the expansion leads straight to the trinomial. Otherwise the expansion sits
      // inside common·(...), followed by the summed bracket, unless |a·c| reaches a million; in
      // that case the summed bracket is skipped.
      if (common == 1) {
        write.step().words("Verifica: ").equation({{found}, sum_of(expanded), trinomial});
      } else if (magnitude_of(product) < largest_product_shown_summed) {
        write.step().words("Verifica: ").equation({{found}, {{common, 0, {expanded}, false}},
                                                  {{common, 0, {quadratic(big_a, big_b, big_c)}, false}}, trinomial});
      } else {
        // Big numbers: the like terms summed and the common factor multiplied in one step.
        write.step().words("Verifica: ").equation({{found}, {{common, 0, {expanded}, false}}, trinomial});
      }
    }
  }
  // The factors stay 0 when none were found.
  steps.first_x = first.x;
  steps.first_constant = first.constant;
  steps.second_x = second.x;
  steps.second_constant = second.constant;

  // Controllo con Δ, on the trinomial as read.
  const std::int64_t b_squared = b * b;
  // Δ is taken on the coefficients as read, not on the bracket: b² fits 64 bits, while 4ac needs
  // the wide product.
  const WideSigned four_ac = wide_product(4 * a, c);
  steps.discriminant = wide_value(b_squared) - four_ac;
  const WideSigned& d = steps.discriminant;
  // With factors found, the Δ check goes on in the last step; with none, it is a step of its own.
  if (steps.factors) {
    write.more();
  } else {
    write.step();
  }
  write.words("Controllo con ").delta().words(": ");
  // When the search already wrote Δ = S²-4P, only its sign or its zero is added here; a positive Δ
  // gets nothing more.
  if (delta_shown) {
    if (d.negative) write.delta().words(" < 0");
    if (d.magnitude == Uint128{}) write.delta().words(" = 0");
  } else if (b == 0 && c == 0) {
    write.delta().words(" = 0");
  } else {
    write.delta().words(" = ").number(wide_value(b_squared));
    write.words(four_ac.negative ? "+" : "-").number({false, four_ac.magnitude}).words(" = ").number(d);
  }
  const std::uint64_t root = d.negative ? 0 : square_root_floor(d.magnitude);
  const auto k = static_cast<std::int64_t>(root);  // below 2^33
  // x minus the root as a bracket, the root a fraction: for the root -1/3 the bracket is (x+1/3).
  const auto root_factor = [](const Fraction& x) {
    Bracket bracket;
    bracket.terms = {term(1, 1), {{-x.numerator, x.denominator}, 0}};
    return bracket;
  };
  if (d.negative) {
    write.words(delta_shown ? ": nessuna radice reale, " : " < 0: nessuna radice reale, ");
    write.words(common != 1 ? "la parentesi è irriducibile." : "il trinomio è irriducibile.");
  } else if (d.magnitude == Uint128{}) {
    // Double root -b/(2a): x²+2x+1 gives reduced(-2, 2) = -1 and the form 1·(x+1)². A root of 0
    // only happens for a·x², which is already the trinomial, so no form is added.
    const Fraction x = reduced(-b, 2 * a);
    write.words(": radici coincidenti ").root_name(1).words("\u00A0=\u00A0").root_name(2).words("\u00A0=\u00A0");
    write.fraction(x).words(".");
    if (x.numerator != 0) {
      Bracket square = root_factor(x);
      square.exponent = 2;
      write.words(" Quindi\u00A0").equation({trinomial, {{a, 0, {square}, false}}});
    }
  } else if (full_product(root, root) == d.magnitude) {
    // Rational roots (-b∓k)/(2a): 6x²+5x+1 has Δ = 1 and k = 1, the roots -1/2 and -1/3, and the
    // form 6(x+1/2)(x+1/3); a root of 0 becomes a power of x instead of a bracket.
    const Fraction x1 = reduced(-b - k, 2 * a), x2 = reduced(-b + k, 2 * a);
    if (delta_shown) {
      // Index 12 names x1,2.
      write.root_name(12);
    } else {
      write.words(" = ").square(root).words(", ").root_name(12);
    }
    write.words(" = ").plus_minus({-b, k, {0, 1}, 2 * a}).words(": ").root_name(1);
    write.words("\u00A0=\u00A0").fraction(x1).words(", ").root_name(2).words("\u00A0=\u00A0").fraction(x2).words(".");
    Product with_roots{a, 0, {}, false};
    for (const Fraction& x : {x1, x2}) {
      if (x.numerator == 0) {
        ++with_roots.power;
      } else {
        with_roots.brackets.push_back(root_factor(x));
      }
    }
    write.words(" Quindi\u00A0").equation({trinomial, {with_roots}});
  } else {
    if (delta_shown) write.delta();
    write.words(delta_shown ? " non è un quadrato: le radici sono irrazionali." : ", non è un quadrato: le radici sono irrazionali.");
    // The formula with √Δ whole comes first.
    write.more().root_name(12).words(" = ").plus_minus({-b, 1, d.magnitude, 2 * a});
    // √Δ = |g|·√(Δ/g²), and then the squares of small primes.
    Uint128 radicand = d.magnitude;
    std::int64_t outside = 1;
    // g² divides Δ because g divides a, b and c.
    if (g != 1) {
      radicand = quotient_of(radicand, magnitude_of(g) * magnitude_of(g));
      outside = g;
    }
    take_out_squares(radicand, outside);
    // The middle form only where its numbers are short enough to follow.
    if (outside != 1 && d.magnitude < Uint128{0, 1000000000}) write.words(" = ").plus_minus({-b, outside, radicand, 2 * a});
    // h, the gcd of b, the outside coefficient and 2a, signed like a, divides the whole fraction
    // and leaves a positive denominator; the coefficient before the root is made positive, since ±
    // covers its sign. x²+4x+2: Δ = 8 = 2²·2 gives (-4 ± 2√2)/2, and h = 2 gives -2 ± √2.
    const std::int64_t h = gcd(gcd(b, outside), 2 * a) * (a < 0 ? -1 : 1);
    if (h != 1) write.words(" = ").plus_minus({-b / h, outside / h < 0 ? -outside / h : outside / h, radicand, 2 * a / h});
    write.words(": non ci sono fattori con coefficienti interi.");
  }

  // The program's own lines, each the same product.
  const Factorisations texts = find_factorisations(a32, b32, c32);
  // numbers.lines is read at the same index as texts.lines, so the two searches must list their
  // result lines in the same order.
  const FoundFactorisations numbers = search_factorisations(a32, b32, c32);
  // Each form is the two factor texts joined, as the line writes them.
  for (const ResultLine& line : texts.lines) steps.program_forms.push_back(line.first_factor + line.second_factor);
  if (steps.program_forms.empty()) {
    write.step().words("Per questo il programma scrive «Non trovo la soluzione».");
  } else {
    write.step().words("Il programma scrive lo stesso prodotto: ");
    for (std::size_t i = 0; i < steps.program_forms.size(); ++i) {
      if (i > 0) write.words("; ");
      write.program_form(steps.program_forms[i]);
      write.words(", " + relation(numbers.lines[i], common, first, second));
    }
    write.words(".");
  }
  return steps;
}

}  // namespace qv
