#pragma once
// The divisor scan of the factoring rules, written out literally: m over 1..|c|, t over 1..|a|,
// a divisibility test for each, the middle sum compared with b and -b. It is the reference the fast
// search must match line for line, and deliberately slow (|c| + divisors(c)·|a| tests).
// trial_division_scan visits the same divisors in the same order but finds them by trial division
// up to the square root, so that big coefficients stay affordable in tests.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/factor_search.h"
#include "support/tidy_expression.h"
#include "number/number_text.h"
#include "text/text.h"

namespace qv::reference {

// Euclid by remainders on 64-bit magnitudes; gcd(x, 0) is |x|.
inline std::int64_t euclid_gcd(std::int64_t x, std::int64_t y) {
  std::int64_t u = x < 0 ? -x : x;
  std::int64_t v = y < 0 ? -y : y;
  if (v == 0) return u;
  std::int64_t w = u % v;
  while (w > 0) {
    u = v;
    v = w;
    w = u % v;
  }
  return v;
}

struct ScanTrinomial {
  std::int64_t g, a, b, c;
};

// Divide by g only when g > 1, and then make a positive by negating all four.
inline ScanTrinomial normalise(std::int32_t a, std::int32_t b, std::int32_t c) {
  ScanTrinomial s{euclid_gcd(euclid_gcd(a, b), c), a, b, c};
  if (s.g > 1) {
    s.a /= s.g;
    s.b /= s.g;
    s.c /= s.g;
    if (s.a < 0) s = {-s.g, -s.a, -s.b, -s.c};
  }
  return s;
}

inline Text scan_number(std::int64_t value) { return integer_text(value); }

inline Text scan_header(std::int32_t a, std::int32_t b, std::int32_t c) {
  Text header = concat(concat(concat("(", scan_number(a)), concat("x", char_text(253))),
                       concat(concat("+", scan_number(b)), concat("x+", scan_number(c))));
  return concat(tidy_expression(header), ") = ");
}

// One divisor pair: the middle sum against b (plus form) and then against -b (minus form).
inline void test_pair(const ScanTrinomial& s, std::int64_t m, std::int64_t t, std::vector<DivisorPair>& pairs) {
  const std::int64_t middle_sum = (s.a / t) * m + (s.c / m) * t;
  if (middle_sum == s.b) pairs.push_back({m, t, FactorForm::plus});
  if (middle_sum == -s.b) pairs.push_back({m, t, FactorForm::minus});
}

inline std::vector<DivisorPair> plain_scan_pairs(const ScanTrinomial& s) {
  std::vector<DivisorPair> pairs;
  const std::int64_t c_bound = s.c < 0 ? -s.c : s.c;
  const std::int64_t a_bound = s.a < 0 ? -s.a : s.a;
  for (std::int64_t m = 1; m <= c_bound; ++m) {
    if (s.c % m != 0) continue;
    for (std::int64_t t = 1; t <= a_bound; ++t) {
      if (s.a % t != 0) continue;
      test_pair(s, m, t, pairs);
    }
  }
  return pairs;
}

// The positive divisors of n > 0 in ascending order.
inline std::vector<std::int64_t> divisors(std::int64_t n) {
  std::vector<std::int64_t> low, high;
  for (std::int64_t d = 1; d * d <= n; ++d) {
    if (n % d != 0) continue;
    low.push_back(d);
    if (d != n / d) high.push_back(n / d);
  }
  low.insert(low.end(), high.rbegin(), high.rend());
  return low;
}

inline std::vector<DivisorPair> trial_division_pairs(const ScanTrinomial& s) {
  std::vector<DivisorPair> pairs;
  if (s.c == 0) return pairs;
  const std::vector<std::int64_t> t_values = divisors(s.a < 0 ? -s.a : s.a);
  for (std::int64_t m : divisors(s.c < 0 ? -s.c : s.c)) {
    for (std::int64_t t : t_values) test_pair(s, m, t, pairs);
  }
  return pairs;
}

inline Text scan_factor(std::int64_t leading, std::int64_t x_coefficient, const char* sign, std::int64_t constant) {
  Text line = concat(concat(concat(scan_number(leading), "("), concat(scan_number(x_coefficient), sign)),
                     concat(scan_number(constant), ")"));
  return tidy_expression(line);
}

inline Factorisations scan_result(std::int32_t a, std::int32_t b, std::int32_t c, const ScanTrinomial& s,
                                  const std::vector<DivisorPair>& pairs) {
  Factorisations result{scan_header(a, b, c), s.g, {}};
  for (const DivisorPair& pair : pairs) {
    const char* sign = pair.form == FactorForm::plus ? "x+" : "x-";
    Text second = concat(concat(concat("(", scan_number(pair.t)), sign), concat(scan_number(pair.m), ")"));
    result.lines.push_back({scan_factor(s.g, s.a / pair.t, sign, s.c / pair.m), tidy_expression(second)});
  }
  return result;
}

// c must not be 0 (the scan then has no divisor to try).
inline Factorisations plain_scan(std::int32_t a, std::int32_t b, std::int32_t c) {
  const ScanTrinomial s = normalise(a, b, c);
  return scan_result(a, b, c, s, plain_scan_pairs(s));
}

inline Factorisations trial_division_scan(std::int32_t a, std::int32_t b, std::int32_t c) {
  const ScanTrinomial s = normalise(a, b, c);
  return scan_result(a, b, c, s, trial_division_pairs(s));
}

}  // namespace qv::reference
