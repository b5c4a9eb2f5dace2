#pragma once
// The factor search without printing: which result lines a trinomial gives, in screen order.
#include <cstdint>
#include <vector>

#include "text/text.h"

namespace qv {

struct ResultLine {
  Text first_factor;   // tidied, common divisor in front, e.g. "-2(x-3)"
  Text second_factor;  // tidied, e.g. "(x-2)"
};

struct Factorisations {
  Text header;                    // the trinomial as handed over, tidied, followed by ") = "
  std::int64_t common_divisor;    // after normalisation: negative when the leading coefficient was
  std::vector<ResultLine> lines;  // empty: "Non trovo la soluzione"
};

// Greatest common divisor of |x| and |y|; gcd(x, 0) is |x|. Magnitudes up to 2^63 - 1.
std::int64_t gcd(std::int64_t x, std::int64_t y);

// a must not be 0.
Factorisations find_factorisations(std::int32_t a, std::int32_t b, std::int32_t c);

// The trinomial divided by its common divisor g (only when g > 1, and then with the sign that
// makes a positive). 64-bit throughout, so -2147483648 is a value like any other.
struct NormalisedTrinomial {
  std::int64_t common_divisor;
  std::int64_t a, b, c;
};
NormalisedTrinomial normalise_trinomial(std::int32_t a, std::int32_t b, std::int32_t c);

// plus: g·((a/t)·x + c/m)·(t·x + m); minus: g·((a/t)·x - c/m)·(t·x - m).
enum class FactorForm { plus, minus };
struct DivisorPair {
  std::int64_t m;  // positive divisor of c
  std::int64_t t;  // positive divisor of a
  FactorForm form;
  friend bool operator==(const DivisorPair&, const DivisorPair&) = default;
};

// The divisor pairs whose middle sum (a/t)·m + (c/m)·t is b (plus) or -b (minus), in the order of
// a scan with m outer and t inner, plus before minus. Found from the rational roots, O(1).
// The trinomial must come from normalise_trinomial, with c not 0.
std::vector<DivisorPair> matching_divisor_pairs(const NormalisedTrinomial& trinomial);

}  // namespace qv
