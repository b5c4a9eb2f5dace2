#include "app/factor_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "number/decimal_integer.h"
#include "number/wide_integer.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

std::uint64_t magnitude(std::int64_t x) {
  return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
}

// b² - 4ac for coefficients of at most 2^31 in magnitude: it reaches 2^64 + 2^62, so it takes
// 128 bits. False when it is negative.
bool non_negative_discriminant(std::int64_t a, std::int64_t b, std::int64_t c, Uint128& discriminant) {
  const Uint128 b_squared = full_product(magnitude(b), magnitude(b));
  const Uint128 four_ac = full_product(4 * magnitude(a), magnitude(c));
  if ((a < 0) != (c < 0)) {
    discriminant = b_squared + four_ac;
    return true;
  }
  if (four_ac > b_squared) return false;
  discriminant = b_squared - four_ac;
  return true;
}

// The largest k with k² ≤ d < 2^65. The floating-point root is only a first guess within a unit
// or two; the loops make it exact, the same on every platform.
std::uint64_t integer_square_root(Uint128 d) {
  auto k = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(d.high) * 0x1p64 + static_cast<double>(d.low)));
  while (k > 0 && full_product(k, k) > d) --k;
  while (full_product(k + 1, k + 1) <= d) ++k;
  return k;
}

// The root numerator / denominator in lowest terms as a divisor pair, if the scan would match it.
bool pair_from_root(const NormalisedTrinomial& p, std::int64_t numerator, std::int64_t denominator,
                    DivisorPair& pair) {
  if (numerator == 0) return false;
  const std::int64_t common = gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // A negative root -m/t is the factor t·x + m (plus form), a positive root m/t is t·x - m.
  pair = {numerator < 0 ? -numerator : numerator, denominator,
          numerator < 0 ? FactorForm::plus : FactorForm::minus};
  if (p.a % pair.t != 0 || p.c % pair.m != 0) return false;
  // The scan's own test, exact: |a/t|·m + |c/m|·t is at most |a|·|c| + 1 <= 2^62 + 1.
  const std::int64_t middle_sum = (p.a / pair.t) * pair.m + (p.c / pair.m) * pair.t;
  return middle_sum == (pair.form == FactorForm::plus ? p.b : -p.b);
}

bool scan_order(const DivisorPair& left, const DivisorPair& right) {
  if (left.m != right.m) return left.m < right.m;
  if (left.t != right.t) return left.t < right.t;
  return left.form == FactorForm::plus && right.form == FactorForm::minus;
}

// The divisor pairs of matching_divisor_pairs, at most two, without a heap allocation.
struct MatchingPairs {
  std::size_t count = 0;
  std::array<DivisorPair, 2> pairs{};
};

// The square root of b² - 4ac when that is a perfect square (below 2^33); none otherwise.
std::optional<std::uint64_t> discriminant_root(std::int64_t a, std::int64_t b, std::int64_t c) {
  Uint128 discriminant;
  if (!non_negative_discriminant(a, b, c, discriminant)) return std::nullopt;
  const std::uint64_t root = integer_square_root(discriminant);
  if (full_product(root, root) != discriminant) return std::nullopt;
  return root;
}

// `root` is the square root of the trinomial's discriminant.
MatchingPairs matching_pairs(const NormalisedTrinomial& p, std::uint64_t root) {
  // The trinomial is primitive, so by Gauss's lemma a matching pair is exactly a rational root
  // -m/t (plus) or m/t (minus) in lowest terms: at most one pair per root.
  MatchingPairs found;
  const auto k = static_cast<std::int64_t>(root);  // below 2^33
  if (pair_from_root(p, -p.b + k, 2 * p.a, found.pairs[found.count])) ++found.count;
  if (k != 0 && pair_from_root(p, -p.b - k, 2 * p.a, found.pairs[found.count])) ++found.count;
  if (found.count == 2 && scan_order(found.pairs[1], found.pairs[0])) std::swap(found.pairs[0], found.pairs[1]);
  return found;
}

// plus: g·((a/t)·x + c/m)·(t·x + m); minus: g·((a/t)·x - c/m)·(t·x - m).
FactorisationNumbers numbers_of(const NormalisedTrinomial& p, const DivisorPair& pair) {
  const std::int64_t sign = pair.form == FactorForm::plus ? 1 : -1;
  return {p.common_divisor, {p.a / pair.t, sign * (p.c / pair.m), true}, {pair.t, sign * pair.m, true}};
}

// c = 0: the trinomial is x·(a·x + b); both orders of the two factors, x second first.
void lines_without_constant(const NormalisedTrinomial& p, FoundFactorisations& found) {
  const LinearFactor x{1, 0, false};
  if (p.b == 0) {
    found.lines[found.count++] = {p.common_divisor, {p.a, 0, false}, x};
    return;
  }
  const std::int64_t s = p.a > 0 ? 1 : -1;
  found.lines[found.count++] = {p.common_divisor, {p.a, p.b, true}, x};
  found.lines[found.count++] = {p.common_divisor, {s, 0, false}, {s * p.a, s * p.b, true}};
}

// The coefficient before x as one writes it: none for 1, "-" for -1.
void append_x_coefficient(std::string& text, std::int64_t coefficient) {
  if (coefficient == -1) {
    text += '-';
  } else if (coefficient != 1) {
    append_decimal(text, coefficient);
  }
}

// "+5" or "-5": the sign always shown.
void append_signed(std::string& text, std::int64_t value) {
  if (value >= 0) text += '+';
  append_decimal(text, value);
}

}  // namespace

std::int64_t gcd(std::int64_t x, std::int64_t y) {
  std::uint64_t u = magnitude(x);
  std::uint64_t v = magnitude(y);
  while (v != 0) {
    const std::uint64_t w = u % v;
    u = v;
    v = w;
  }
  return static_cast<std::int64_t>(u);
}

NormalisedTrinomial normalise_trinomial(std::int32_t a, std::int32_t b, std::int32_t c) {
  NormalisedTrinomial p{gcd(gcd(a, b), c), a, b, c};
  if (p.common_divisor > 1) {
    p.a /= p.common_divisor;
    p.b /= p.common_divisor;
    p.c /= p.common_divisor;
    if (p.a < 0) {
      p = {-p.common_divisor, -p.a, -p.b, -p.c};
    }
  }
  return p;
}

std::vector<DivisorPair> matching_divisor_pairs(const NormalisedTrinomial& p) {
  const std::optional<std::uint64_t> root = discriminant_root(p.a, p.b, p.c);
  if (!root) return {};
  const MatchingPairs found = matching_pairs(p, *root);
  return {found.pairs.begin(), found.pairs.begin() + static_cast<std::ptrdiff_t>(found.count)};
}

FoundFactorisations search_factorisations(std::int32_t a, std::int32_t b, std::int32_t c) {
  FoundFactorisations found;
  // The discriminant of the trinomial as given is g² times that of the trinomial divided by the
  // common divisor g: when it is no square, no pair can match, and the common divisor (a chain
  // of divisions) is not needed. Most trinomials that do not factor end here.
  const std::optional<std::uint64_t> root = c == 0 ? std::nullopt : discriminant_root(a, b, c);
  if (c != 0 && !root) return found;
  const NormalisedTrinomial p = normalise_trinomial(a, b, c);
  if (p.c == 0) {
    lines_without_constant(p, found);
    return found;
  }
  const MatchingPairs matching = matching_pairs(p, *root / magnitude(p.common_divisor));
  for (std::size_t i = 0; i < matching.count; ++i) found.lines[found.count++] = numbers_of(p, matching.pairs[i]);
  return found;
}

// The header "(" a "x²+" b "x+" c tidied: 1 and -1 before x² lose their 1, "+-" becomes "-".
void append_header_text(std::string& text, std::int32_t a, std::int32_t b, std::int32_t c, std::string_view square) {
  text += '(';
  append_x_coefficient(text, a);
  text += 'x';
  text += square;
  append_signed(text, b);
  text += 'x';
  append_signed(text, c);
  text += ") = ";
}

// The factor g "(" k "x+" constant ")" tidied: a multiplier 1 and the 1 of 1x and -1x go, and
// the sign before the constant is its own.
void append_factor_text(std::string& text, std::int64_t multiplier, const LinearFactor& factor) {
  if (multiplier != 1) append_decimal(text, multiplier);
  text += '(';
  append_x_coefficient(text, factor.x_coefficient);
  text += 'x';
  if (factor.has_constant) append_signed(text, factor.constant);
  text += ')';
}

Factorisations find_factorisations(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::string square = char_text(cp850_superscript_two);
  Factorisations result{{}, normalise_trinomial(a, b, c).common_divisor, {}};
  append_header_text(result.header, a, b, c, square);
  const FoundFactorisations found = search_factorisations(a, b, c);
  for (std::size_t i = 0; i < found.count; ++i) {
    ResultLine line;
    append_factor_text(line.first_factor, found.lines[i].multiplier, found.lines[i].first);
    append_factor_text(line.second_factor, 1, found.lines[i].second);
    result.lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace qv
