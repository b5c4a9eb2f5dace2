#include "app/factor_search.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/tidy_expression.h"
#include "number/number_text.h"
#include "number/wide_integer.h"
#include "text/code_page_850.h"

namespace qv {

namespace {

std::uint64_t magnitude(std::int64_t x) {
  return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
}

// Every value here is a 32-bit coefficient or a quotient of one, so the extended real is exact.
Text number(std::int64_t value) { return integer_text(value); }

Text join(std::initializer_list<Text> pieces) {
  Text joined;
  for (const Text& piece : pieces) joined.append(piece);
  return joined;
}

// b² - 4ac: its magnitude reaches 2^64 + 2^62, so it takes 128 bits. False when it is negative.
bool non_negative_discriminant(const NormalisedTrinomial& p, Uint128& discriminant) {
  const Uint128 b_squared = full_product(magnitude(p.b), magnitude(p.b));
  const Uint128 four_ac = full_product(4 * magnitude(p.a), magnitude(p.c));
  if ((p.a < 0) != (p.c < 0)) {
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

Text header_text(std::int32_t a, std::int32_t b, std::int32_t c) {
  Text header = join({"(", number(a), "x", char_text(cp850_superscript_two), "+", number(b), "x+", number(c)});
  return concat(tidy_expression(header), ") = ");
}

ResultLine result_line(const NormalisedTrinomial& p, const DivisorPair& pair) {
  const Text sign = pair.form == FactorForm::plus ? "x+" : "x-";
  Text first = join({number(p.common_divisor), "(", number(p.a / pair.t), sign, number(p.c / pair.m), ")"});
  Text second = join({"(", number(pair.t), sign, number(pair.m), ")"});
  return {tidy_expression(first), tidy_expression(second)};
}

// c = 0: the trinomial is x·(a·x + b); both orders of the two factors, x second first.
std::vector<ResultLine> lines_without_constant(const NormalisedTrinomial& p) {
  const Text g = number(p.common_divisor);
  if (p.b == 0) {
    Text first = join({g, "(", number(p.a), "x)"});
    return {{tidy_expression(first), "(x)"}};
  }
  const std::int64_t s = p.a > 0 ? 1 : -1;
  Text linear_first = join({g, "(", number(p.a), "x+", number(p.b), ")"});
  Text x_first = join({g, "(", number(s), "x)"});
  Text linear_second = join({"(", number(s * p.a), "x+", number(s * p.b), ")"});
  return {{tidy_expression(linear_first), "(x)"}, {tidy_expression(x_first), tidy_expression(linear_second)}};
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
  // The trinomial is primitive, so by Gauss's lemma a matching pair is exactly a rational root
  // -m/t (plus) or m/t (minus) in lowest terms: at most one pair per root.
  std::vector<DivisorPair> pairs;
  Uint128 discriminant;
  if (!non_negative_discriminant(p, discriminant)) return pairs;
  const std::uint64_t root = integer_square_root(discriminant);
  if (full_product(root, root) != discriminant) return pairs;
  const auto k = static_cast<std::int64_t>(root);  // below 2^33
  DivisorPair pair{};
  if (pair_from_root(p, -p.b + k, 2 * p.a, pair)) pairs.push_back(pair);
  if (k != 0 && pair_from_root(p, -p.b - k, 2 * p.a, pair)) pairs.push_back(pair);
  std::sort(pairs.begin(), pairs.end(), scan_order);
  return pairs;
}

Factorisations find_factorisations(std::int32_t a, std::int32_t b, std::int32_t c) {
  const NormalisedTrinomial p = normalise_trinomial(a, b, c);
  Factorisations result{header_text(a, b, c), p.common_divisor, {}};
  if (p.c == 0) {
    result.lines = lines_without_constant(p);
    return result;
  }
  for (const DivisorPair& pair : matching_divisor_pairs(p)) result.lines.push_back(result_line(p, pair));
  return result;
}

}  // namespace qv
