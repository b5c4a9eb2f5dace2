/*
 * Tests find_factorisations and gcd against tables of worked outcomes and against two reference
 * scans, plain_scan and trial_division_scan. Each outcome is turned into one readable text by
 * describe, so a comparison is a single string equality that shows the header, divisor and every
 * line at once. on_screen and readable convert between the tables' "²" and the screen's byte 253,
 * so tables stay readable while results keep the screen's bytes. Random tests build trinomials as
 * g·(p·x+q)(r·x+s) in 64 bits, keep those whose coefficients fit in 32 bits, and check that the
 * search agrees with the reference on each one.
 */
#include "app/factor_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/plain_scan.h"

namespace qv {
namespace {

// The 32-bit limits are passed as ordinary coefficients; the magnitude of int32_min, 2147483648,
// does not fit in 32 bits, so expected divisors and factor constants that hold it are 64-bit or
// text.
constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

// Tables are written with "²"; the screen has the single byte 253.
Text on_screen(const std::string& readable) { return replace_all(readable, "\xC2\xB2", char_text(253)); }
// Reverses on_screen, so found headers and factors are compared in the form the tables are written
// in.
std::string readable(const Text& screen) { return replace_all(screen, char_text(253), "\xC2\xB2"); }

std::string trinomial_name(std::int32_t a, std::int32_t b, std::int32_t c) {
  return std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c);
}

// The whole outcome as one readable text, so that a mismatch shows every line at once.
std::string describe(const Factorisations& f) {
  // An empty result ends in " no lines", so an unfactorable outcome can never describe the same as
  // one that has lines.
  std::string text = "header \"" + readable(f.header) + "\" g " + std::to_string(f.common_divisor);
  if (f.lines.empty()) return text + " no lines";
  for (const ResultLine& line : f.lines) {
    text += " | \"" + readable(line.first_factor) + "\" \"" + readable(line.second_factor) + "\"";
  }
  return text;
}

// One row of an outcome table: the header and factors in readable form, the lines in the order the
// search must give them.
struct Expected {
  std::int32_t a, b, c;
  std::string header;
  std::int64_t common_divisor;
  std::vector<std::pair<std::string, std::string>> lines;  // first and second factor
};

std::string describe(const Expected& e) {
  // The header goes to screen bytes first, because describe turns it back; both sides then pass
  // through the same formatting.
  Factorisations f{on_screen(e.header), e.common_divisor, {}};
  for (const auto& [first, second] : e.lines) f.lines.push_back({first, second});
  return describe(f);
}

// Always checks find_factorisations; the plain scan is checked too only where the caller asks for
// it.
void expect_outcome(const Expected& e, bool also_by_plain_scan) {
  SCOPED_TRACE("trinomial " + trinomial_name(e.a, e.b, e.c));
  EXPECT_EQ(describe(find_factorisations(e.a, e.b, e.c)), describe(e));
  // The reference must agree with the worked examples too, or it proves nothing elsewhere.
  if (also_by_plain_scan) {
    EXPECT_EQ(describe(reference::plain_scan(e.a, e.b, e.c)), describe(e));
  }
}

// gcd works on magnitudes and gives the other value's magnitude when one is 0. Example 1071, 462:
// 1071 = 2·462 + 147, 462 = 3·147 + 21, 147 = 7·21, so 21. The int32_min rows give 2147483648,
// which needs the 64-bit result.
TEST(Gcd, OfMagnitudesWithZeroGivingTheOther) {
  struct Case {
    std::int64_t x, y, expected;
  };
  const Case cases[] = {
      {12, 18, 6},   {18, 12, 6},    {-4, 6, 2},   {4, -6, 2},  {7, 7, 7},        {1, 2147483647, 1},
      {0, 5, 5},     {5, 0, 5},      {0, -5, 5},   {-5, 0, 5},  {2147483647, 2147483629, 1},
      {int32_min, int32_min, 2147483648}, {int32_min, 0, 2147483648}, {int32_min, 6, 2},
      {2147441940, -2147441940, 2147441940}, {1071, 462, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("gcd(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    EXPECT_EQ(gcd(c.x, c.y), c.expected);
  }
}

// A factorable trinomial gives each pair and its swap as two lines. In these tables g takes a's
// sign only when its magnitude is above 1: -2x²+10x-12 gives g = -2, while -x²+x+2 gives g = 1
// with the minus kept in the first factor.
TEST(FactorSearch, WorkedExamples) {
  const Expected cases[] = {
      {1, -5, 6, "(x²-5x+6) = ", 1, {{"(x-3)", "(x-2)"}, {"(x-2)", "(x-3)"}}},
      {2, 4, 2, "(2x²+4x+2) = ", 2, {{"2(x+1)", "(x+1)"}}},
      {-2, 10, -12, "(-2x²+10x-12) = ", -2, {{"-2(x-3)", "(x-2)"}, {"-2(x-2)", "(x-3)"}}},
      {-1, 1, 2, "(-x²+1x+2) = ", 1, {{"(-x+2)", "(x+1)"}, {"(-x-1)", "(x-2)"}}},
      {-6, -5, -1, "(-6x²-5x-1) = ", 1, {{"(-3x-1)", "(2x+1)"}, {"(-2x-1)", "(3x+1)"}}},
      {10, -1, -2, "(10x²-1x-2) = ", 1, {{"(5x+2)", "(2x-1)"}, {"(2x-1)", "(5x+2)"}}},
      {1, 1, 1, "(x²+1x+1) = ", 1, {}},
  };
  for (const Expected& e : cases) expect_outcome(e, true);
}

// A square's pair equals its own swap, so it gives one line: x²+2x+1 shows (x+1)(x+1) once.
TEST(FactorSearch, EdgeCases) {
  const Expected cases[] = {
      // Squares give one line.
      {1, 2, 1, "(x²+2x+1) = ", 1, {{"(x+1)", "(x+1)"}}},
      {-4, -4, -1, "(-4x²-4x-1) = ", 1, {{"(-2x-1)", "(2x+1)"}}},
      {9, -12, 4, "(9x²-12x+4) = ", 1, {{"(3x-2)", "(3x-2)"}}},
      // m and t run up to |c| and |a| inclusive.
      {1, -3, 2, "(x²-3x+2) = ", 1, {{"(x-2)", "(x-1)"}, {"(x-1)", "(x-2)"}}},
      {3, 4, 1, "(3x²+4x+1) = ", 1, {{"(3x+1)", "(x+1)"}, {"(x+1)", "(3x+1)"}}},
      // Rule 6 in a minus form.
      {2, -1, -3, "(2x²-1x-3) = ", 1, {{"(2x-3)", "(x+1)"}, {"(x+1)", "(2x-3)"}}},
      // A negative leading coefficient with g = 1 keeps its sign in the first factor.
      {-1, -1, 2, "(-x²-1x+2) = ", 1, {{"(-x-2)", "(x-1)"}, {"(-x+1)", "(x+2)"}}},
      // The example of the generator: p = 2, q = -5, r = -3, s = -4.
      {-6, 7, 20, "(-6x²+7x+20) = ", 1, {{"(-2x+5)", "(3x+4)"}, {"(-3x-4)", "(2x-5)"}}},
      // A common divisor with a positive leading coefficient stays positive.
      {6, 30, 36, "(6x²+30x+36) = ", 6, {{"6(x+3)", "(x+2)"}, {"6(x+2)", "(x+3)"}}},
      {-3, 3, -3, "(-3x²+3x-3) = ", -3, {}},
      {4, 2, 1, "(4x²+2x+1) = ", 1, {}},
  };
  for (const Expected& e : cases) expect_outcome(e, true);
}

// The header shows the coefficients unreduced: a of 1 or -1 is written as x² or -x², while b of 1
// keeps its digit (1x) and zeros are written as +0x+0.
TEST(FactorSearch, HeaderShowsTheCoefficientsAsHandedOver) {
  struct Case {
    std::int32_t a, b, c;
    std::string header;
  };
  const Case cases[] = {
      {1, -5, 6, "(x²-5x+6) = "},
      {-1, 1, 2, "(-x²+1x+2) = "},
      {2, 4, 2, "(2x²+4x+2) = "},
      {10, -1, -2, "(10x²-1x-2) = "},
      {1, -1, -1, "(x²-1x-1) = "},
      {-1, -1, 1, "(-x²-1x+1) = "},
      {11, 1, 1, "(11x²+1x+1) = "},
      {-10, 0, 0, "(-10x²+0x+0) = "},
      {int32_max, int32_max, int32_max, "(2147483647x²+2147483647x+2147483647) = "},
      {int32_min, int32_min, int32_min, "(-2147483648x²-2147483648x-2147483648) = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("trinomial " + trinomial_name(c.a, c.b, c.c));
    EXPECT_EQ(readable(find_factorisations(c.a, c.b, c.c).header), c.header);
  }
}

// With b = 0 the two factors differ only in sign, as in x²-4 = (x-2)(x+2), and both orders are
// listed; x²+4 and x²-2 have no integer pair and give no lines.
TEST(FactorSearch, MiddleCoefficientZeroGivesBothFormsOfEachPair) {
  const Expected cases[] = {
      {1, 0, -4, "(x²+0x-4) = ", 1, {{"(x-2)", "(x+2)"}, {"(x+2)", "(x-2)"}}},
      {4, 0, -9, "(4x²+0x-9) = ", 1, {{"(2x-3)", "(2x+3)"}, {"(2x+3)", "(2x-3)"}}},
      {-1, 0, 1, "(-x²+0x+1) = ", 1, {{"(-x+1)", "(x+1)"}, {"(-x-1)", "(x-1)"}}},
      {-2, 0, 8, "(-2x²+0x+8) = ", -2, {{"-2(x-2)", "(x+2)"}, {"-2(x+2)", "(x-2)"}}},
      {1, 0, 4, "(x²+0x+4) = ", 1, {}},
      {1, 0, -2, "(x²+0x-2) = ", 1, {}},
  };
  for (const Expected& e : cases) expect_outcome(e, true);
}

// With c = 0 one factor is (x). Example -6x²+4x: g = -2, the reduced 3x²-2x gives (3x-2)(x) and
// (x)(3x-2), each written behind -2. The plain scan is not used for these tables.
TEST(FactorSearch, ConstantZeroFactorsOutX) {
  const Expected cases[] = {
      {5, 0, 0, "(5x²+0x+0) = ", 5, {{"5(x)", "(x)"}}},
      {-1, 0, 0, "(-x²+0x+0) = ", 1, {{"(-x)", "(x)"}}},
      {-7, 0, 0, "(-7x²+0x+0) = ", -7, {{"-7(x)", "(x)"}}},
      {1, 3, 0, "(x²+3x+0) = ", 1, {{"(x+3)", "(x)"}, {"(x)", "(x+3)"}}},
      {-6, 4, 0, "(-6x²+4x+0) = ", -2, {{"-2(3x-2)", "(x)"}, {"-2(x)", "(3x-2)"}}},
      {-1, 3, 0, "(-x²+3x+0) = ", 1, {{"(-x+3)", "(x)"}, {"(-x)", "(x-3)"}}},
      {4, 6, 0, "(4x²+6x+0) = ", 2, {{"2(2x+3)", "(x)"}, {"2(x)", "(2x+3)"}}},
      {-3, -2, 0, "(-3x²-2x+0) = ", 1, {{"(-3x-2)", "(x)"}, {"(-x)", "(3x+2)"}}},
      {int32_min, int32_min, 0, "(-2147483648x²-2147483648x+0) = ", -2147483648,
       {{"-2147483648(x+1)", "(x)"}, {"-2147483648(x)", "(x+1)"}}},
  };
  for (const Expected& e : cases) expect_outcome(e, false);
}

// Example int32_min, 0, 2: g = -2 leaves 2^30·x² - 1, and since 32768² = 2^30 the factors are
// (32768x-1)(32768x+1). These tables are also checked against the trial-division scan.
TEST(FactorSearch, MostNegativeCoefficientIsAnOrdinaryValue) {
  const Expected cases[] = {
      {1, -2147483647, int32_min, "(x²-2147483647x-2147483648) = ", 1,
       {{"(x-2147483648)", "(x+1)"}, {"(x+1)", "(x-2147483648)"}}},
      {int32_min, int32_min, int32_min, "(-2147483648x²-2147483648x-2147483648) = ", -2147483648, {}},
      {int32_min, 0, 2, "(-2147483648x²+0x+2) = ", -2, {{"-2(32768x-1)", "(32768x+1)"}, {"-2(32768x+1)", "(32768x-1)"}}},
      {2147483647, 2147483646, -1, "(2147483647x²+2147483646x-1) = ", 1,
       {{"(2147483647x-1)", "(x+1)"}, {"(x+1)", "(2147483647x-1)"}}},
  };
  for (const Expected& e : cases) expect_outcome(e, false);
  for (const Expected& e : cases) {
    SCOPED_TRACE("trinomial " + trinomial_name(e.a, e.b, e.c));
    EXPECT_EQ(describe(reference::trial_division_scan(e.a, e.b, e.c)), describe(e));
  }
}

// ADD_FAILURE rather than an assertion lets the calling loop go on, and the message shows both
// outcomes in full.
void expect_same_as(const Factorisations& reference, std::int32_t a, std::int32_t b, std::int32_t c) {
  const Factorisations found = find_factorisations(a, b, c);
  if (describe(found) != describe(reference)) {
    ADD_FAILURE() << "trinomial " << trinomial_name(a, b, c) << "\n  found     " << describe(found)
                  << "\n  reference " << describe(reference);
  }
}

// 80 values of a, 80 of c and 181 of b, over a million trinomials, each with its divisor and pair
// list checked cheaply.
TEST(FactorSearch, SameAsThePlainScanForEverySmallTrinomial) {
  for (std::int32_t a = -40; a <= 40; ++a) {
    if (a == 0) continue;
    for (std::int32_t c = -40; c <= 40; ++c) {
      if (c == 0) continue;
      for (std::int32_t b = -90; b <= 90; ++b) {
        const reference::ScanTrinomial s = reference::normalise(a, b, c);
        const std::vector<DivisorPair> pairs = reference::plain_scan_pairs(s);
        const NormalisedTrinomial p = normalise_trinomial(a, b, c);
        // Divisor and pairs for every trinomial; the full texts wherever there are lines or a
        // mismatch, and for a sample of the rest (whose only text is the header).
        if (!pairs.empty() || p.common_divisor != s.g || matching_divisor_pairs(p) != pairs || (a + b + c) % 97 == 0) {
          // scan_result builds the reference outcome from the same normalisation and pairs, so the
          // full text is built only for the rows chosen above.
          expect_same_as(reference::scan_result(a, b, c, s, pairs), a, b, c);
        }
      }
    }
  }
}

// (p·x + q)(r·x + s) times a common factor, when all three coefficients fit in 32 bits.
bool product_trinomial(std::int64_t g, std::int64_t p, std::int64_t q, std::int64_t r, std::int64_t s,
                       std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  // Worked in 64 bits so that products of factors up to 32768 cannot overflow before the range
  // check.
  const std::int64_t wide[] = {g * p * r, g * (p * s + q * r), g * q * s};
  for (std::int64_t v : wide) {
    if (v < int32_min || v > int32_max) return false;
  }
  a = static_cast<std::int32_t>(wide[0]);
  b = static_cast<std::int32_t>(wide[1]);
  c = static_cast<std::int32_t>(wide[2]);
  return a != 0 && c != 0;
}

std::int64_t non_zero(std::mt19937_64& random, std::int64_t limit) {
  // Magnitude uniform in [1, limit], sign from one more draw's low bit; a limit of 1 gives only
  // ±1.
  const std::int64_t v = std::uniform_int_distribution<std::int64_t>(1, limit)(random);
  return random() % 2 ? v : -v;
}

TEST(FactorSearch, SameAsTheDivisorScanForRandomProducts) {
  // A fixed seed gives the same samples on every run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  struct Sample {
    std::int64_t factor_limit, divisor_limit;
    int count;
  };
  // Small factors (the scan is cheap), big factors, and big factors sharing a common divisor.
  const Sample samples[] = {{1000, 1, 3000}, {32768, 1, 600}, {300, 3000, 600}};
  int compared = 0;
  for (const Sample& sample : samples) {
    for (int i = 0; i < sample.count; ++i) {
      std::int32_t a, b, c;
      const std::int64_t g = non_zero(random, sample.divisor_limit);
      if (!product_trinomial(g, non_zero(random, sample.factor_limit), non_zero(random, sample.factor_limit),
                             non_zero(random, sample.factor_limit), non_zero(random, sample.factor_limit), a, b, c)) {
        continue;
      }
      const Factorisations reference = reference::trial_division_scan(a, b, c);
      // A product of two integer linear factors always has integer factors, so an empty reference
      // means the reference itself is at fault.
      EXPECT_FALSE(reference.lines.empty()) << "a product must factor: " << trinomial_name(a, b, c);
      expect_same_as(reference, a, b, c);
      ++compared;
    }
  }
  EXPECT_GT(compared, 3500);
}

TEST(FactorSearch, SameAsTheDivisorScanForRandomTrinomials) {
  std::mt19937_64 random(7031);
  // Values over the whole 32-bit range mostly have no integer roots; the product and
  // small-coefficient rows below keep enough factorable cases.
  std::uniform_int_distribution<std::int32_t> any(int32_min, int32_max);
  std::uniform_int_distribution<std::int32_t> small(-100000, 100000);
  std::uniform_int_distribution<std::int64_t> nudge(-3, 3);
  int compared = 0;
  int factorable = 0;
  for (int i = 0; i < 1200; ++i) {
    std::int32_t a, b, c;
    if (i % 3 == 0) {
      // A big product, its middle coefficient left alone or nudged: factorable or a near miss.
      if (!product_trinomial(non_zero(random, 10), non_zero(random, 14000), non_zero(random, 14000),
                             non_zero(random, 14000), non_zero(random, 14000), a, b, c)) {
        continue;
      }
      // Half the time b is kept, so the trinomial still factors; otherwise it moves by a value in
      // [-3, 3], which may be 0.
      const std::int64_t nudged = b + (random() % 2 ? 0 : nudge(random));
      // A nudge can push a b near a 32-bit limit out of range, so such a draw is dropped.
      if (nudged < int32_min || nudged > int32_max) continue;
      b = static_cast<std::int32_t>(nudged);
    } else {
      // Full-range values; some with one small coefficient, where roots are likelier.
      a = any(random);
      // Rows with i % 3 == 1 get a small b; of the rows with i % 3 == 2, those with i % 6 == 2 get
      // a small c.
      b = i % 3 == 1 ? small(random) : any(random);
      c = i % 6 == 2 ? small(random) : any(random);
    }
    if (a == 0 || c == 0) continue;
    const Factorisations reference = reference::trial_division_scan(a, b, c);
    if (!reference.lines.empty()) ++factorable;
    expect_same_as(reference, a, b, c);
    ++compared;
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(factorable, 100);  // 243 of 1198 with this seed
}

TEST(FactorSearch, SameAsTheDivisorScanForTheSlowestTrinomials) {
  struct Case {
    std::int32_t a, b, c;
  };
  // Hand-picked large magnitudes: 2147441940 = 46340·46341 and 2147395600 = 46340², next to
  // prime-like and extreme values.
  const Case cases[] = {
      {2147483647, 1, 2147483629},  {2147441940, 92681, -2147441940}, {-2147441940, -92681, 2147441940},
      {2147483647, 0, -2147483647}, {2147483647, 2147483647, -2147483647}, {int32_min, 1, int32_min},
      {int32_min, int32_max, 1},    {1, 0, int32_min},                  {1, 65536, int32_min},
      {2147395600, 0, -1},          {-1, 0, 2147395600},                {2147395600, -2147395600, 1},
      {1073741824, 0, -1},          {1, 2, int32_max},                  {2095133040, -1, -1},
  };
  for (const Case& c : cases) expect_same_as(reference::trial_division_scan(c.a, c.b, c.c), c.a, c.b, c.c);
}

}  // namespace
}  // namespace qv
