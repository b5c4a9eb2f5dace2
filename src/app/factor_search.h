#pragma once
// The factor search without printing: which result lines a trinomial gives, in screen order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// One factor of a result line in numbers: x_coefficient·x + constant, or x_coefficient·x alone.
struct LinearFactor {
  std::int64_t x_coefficient;
  std::int64_t constant;  // never 0 where there is one
  bool has_constant;
};

// A result line in numbers: multiplier·first·second, the multiplier the common divisor.
struct FactorisationNumbers {
  std::int64_t multiplier;
  LinearFactor first;
  LinearFactor second;
};

// What find_factorisations finds, without a text: texts are made only where they are printed.
struct FoundFactorisations {
  std::size_t count = 0;  // 0: "Non trovo la soluzione"
  std::array<FactorisationNumbers, 2> lines{};
};
FoundFactorisations search_factorisations(std::int32_t a, std::int32_t b, std::int32_t c);

// The texts of a result line, appended in the form one writes them: "(x²-5x+6) = " with
// the square given (byte 253 on the console, U+00B2 in UTF-8), and "-2(x-3)" or "(x-2)".
void append_header_text(std::string& text, std::int32_t a, std::int32_t b, std::int32_t c, std::string_view square);
void append_factor_text(std::string& text, std::int64_t multiplier, const LinearFactor& factor);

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
