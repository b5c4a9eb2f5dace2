// I passaggi: the textbook cases word for word, every equation true for random trinomials up to
// 31 bits (checked by an expander of the tests' own), the program's own lines quoted as the search
// writes them, Δ exact, and the lines within the width and the console's code page.
#include "app/worked_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/factor_search.h"
#include "app/worked_steps_mathml.h"
#include "app/worked_steps_text.h"
#include "support/steps_checker.h"
#include "text/code_page_850.h"

namespace qv {
namespace {

// Renders the steps at the given width and joins the code page 850 lines as UTF-8, with a newline
// between lines and none after the last: the form the golden texts are written in.
std::string utf8_lines(std::int32_t a, std::int32_t b, std::int32_t c, std::size_t width = 80) {
  std::string joined;
  for (const Text& line : worked_steps_lines(worked_steps(a, b, c), width)) {
    if (!joined.empty()) joined += '\n';
    joined += cp850_to_utf8(line);
  }
  return joined;
}

// A trinomial with its full expected text, compared byte for byte after conversion, so the line
// breaks at 80 columns are part of what is checked.
struct Golden {
  std::int32_t a, b, c;
  const char* text;
};

// The minimum written as an expression: -2147483648 is a negated int literal too big for int.
constexpr std::int32_t minimum = -2147483647 - 1;

// Cases: a = 1 by sum and product; a ≠ 1 by splitting the middle term and partial grouping; a < 0
// with the minus gathered first; a common factor; c = 0; b = c = 0; Δ < 0 and an irrational Δ; and
// 32-bit extremes, where products and Δ pass 64 bits. For 12x²-7x-12 there are too many pairs to
// list, so m and n come from Δ = S²-4P instead.
const Golden goldens[] = {
    {1, -5, 6,
     R"(I passaggi per x²-5x+6
1) Raccoglimento totale: MCD(1, 5, 6) = 1, non c'è niente da raccogliere.
2) a = 1: cerco m, n con somma S = -5 e prodotto P = 6.
   P > 0: concordi; S < 0: tutti e due negativi.
   Coppie con prodotto 6: -1-6 = -7 no; -2-3 = -5 sì.
   Quindi x²-5x+6 = (x-2)(x-3)
3) Verifica: (x-2)(x-3) = x²-3x-2x+6 = x²-5x+6
   Controllo con Delta: Delta = 25-24 = 1 = 1², x1,2 = (5 ± 1)/2: x1 = 2,
   x2 = 3. Quindi x²-5x+6 = (x-2)(x-3)
4) Il programma scrive lo stesso prodotto: (x-3)(x-2), fattori scambiati;
   (x-2)(x-3), uguale.)"},
    {6, 5, 1,
     R"(I passaggi per 6x²+5x+1
1) Raccoglimento totale: MCD(6, 5, 1) = 1, non c'è niente da raccogliere.
2) a = 6: cerco m, n con somma S = 5 e prodotto P = a·c = 6·1 = 6.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 6: 1+6 = 7 no; 2+3 = 5 sì.
3) Spezzo il termine di primo grado: 6x²+5x+1 = 6x²+2x+3x+1
4) Raccoglimento parziale: = 2x(3x+1) + 1(3x+1) = (3x+1)(2x+1)
5) Verifica: (3x+1)(2x+1) = 6x²+3x+2x+1 = 6x²+5x+1
   Controllo con Delta: Delta = 25-24 = 1 = 1², x1,2 = (-5 ± 1)/12: x1 = -1/2,
   x2 = -1/3. Quindi 6x²+5x+1 = 6(x+1/2)(x+1/3)
6) Il programma scrive lo stesso prodotto: (3x+1)(2x+1), uguale; (2x+1)(3x+1),
   fattori scambiati.)"},
    {-6, -5, -1,
     R"(I passaggi per -6x²-5x-1
1) Raccoglimento totale: MCD(6, 5, 1) = 1, a < 0: raccolgo il segno meno:
   -6x²-5x-1 = -(6x²+5x+1)
2) a = 6: cerco m, n con somma S = 5 e prodotto P = a·c = 6·1 = 6.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 6: 1+6 = 7 no; 2+3 = 5 sì.
3) Spezzo il termine di primo grado: 6x²+5x+1 = 6x²+2x+3x+1
4) Raccoglimento parziale: = 2x(3x+1) + 1(3x+1) = (3x+1)(2x+1)
5) Verifica: -(3x+1)(2x+1) = -(6x²+3x+2x+1) = -(6x²+5x+1) = -6x²-5x-1
   Controllo con Delta: Delta = 25-24 = 1 = 1², x1,2 = (5 ± 1)/(-12): x1 = -1/3,
   x2 = -1/2. Quindi -6x²-5x-1 = -6(x+1/3)(x+1/2)
6) Il programma scrive lo stesso prodotto: (-3x-1)(2x+1), meno nel primo
   fattore; (-2x-1)(3x+1), fattori scambiati e meno nel primo fattore.)"},
    {4, 8, 4,
     R"(I passaggi per 4x²+8x+4
1) Raccoglimento totale: MCD(4, 8, 4) = 4: 4x²+8x+4 = 4(x²+2x+1)
2) a = 1: cerco m, n con somma S = 2 e prodotto P = 1.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 1: 1+1 = 2 sì.
   Quindi x²+2x+1 = (x+1)(x+1) = (x+1)²
3) Verifica: 4(x+1)² = 4(x²+x+x+1) = 4(x²+2x+1) = 4x²+8x+4
   Controllo con Delta: Delta = 64-64 = 0: radici coincidenti x1 = x2 = -1.
   Quindi 4x²+8x+4 = 4(x+1)²
4) Il programma scrive lo stesso prodotto: 4(x+1)(x+1), il quadrato scritto per
   esteso.)"},
    {12, -7, -12,
     R"(I passaggi per 12x²-7x-12
1) Raccoglimento totale: MCD(12, 7, 12) = 1, non c'è niente da raccogliere.
2) a = 12: cerco m, n con somma S = -7 e prodotto P = a·c = 12·(-12) = -144.
   P < 0: discordi; S < 0: è negativo quello più grande in valore assoluto.
   Troppe coppie da provare: uso Delta = S²-4P = 49+576 = 625 = 25², m, n =
   (-7 ± 25)/2 = -16 e 9.
3) Spezzo il termine di primo grado: 12x²-7x-12 = 12x²-16x+9x-12
4) Raccoglimento parziale: = 4x(3x-4) + 3(3x-4) = (3x-4)(4x+3)
5) Verifica: (3x-4)(4x+3) = 12x²+9x-16x-12 = 12x²-7x-12
   Controllo con Delta: x1,2 = (7 ± 25)/24: x1 = -3/4, x2 = 4/3.
   Quindi 12x²-7x-12 = 12(x+3/4)(x-4/3)
6) Il programma scrive lo stesso prodotto: (3x-4)(4x+3), uguale; (4x+3)(3x-4),
   fattori scambiati.)"},
    {1, 0, -1,
     R"(I passaggi per x²-1
1) Raccoglimento totale: MCD(1, 1) = 1, non c'è niente da raccogliere.
2) a = 1: cerco m, n con somma S = 0 e prodotto P = -1.
   P < 0: discordi; S = 0: opposti.
   Coppie con prodotto -1: -1+1 = 0 sì.
   Quindi x²-1 = (x-1)(x+1)
3) Verifica: (x-1)(x+1) = x²+x-x-1 = x²-1
   Controllo con Delta: Delta = 0+4 = 4 = 2², x1,2 = (0 ± 2)/2: x1 = -1, x2 = 1.
   Quindi x²-1 = (x+1)(x-1)
4) Il programma scrive lo stesso prodotto: (x-1)(x+1), uguale; (x+1)(x-1),
   fattori scambiati.)"},
    {1, 2, 0,
     R"(I passaggi per x²+2x
1) Raccoglimento totale: c = 0, x è in comune; MCD(1, 2) = 1: x²+2x = x(x+2)
2) Verifica: x(x+2) = x²+2x
   Controllo con Delta: Delta = 4-0 = 4 = 2², x1,2 = (-2 ± 2)/2: x1 = -2,
   x2 = 0. Quindi x²+2x = x(x+2)
3) Il programma scrive lo stesso prodotto: (x+2)(x), fattori scambiati;
   (x)(x+2), uguale.)"},
    {3, 0, 0,
     R"(I passaggi per 3x²
1) Raccoglimento totale: b = 0 e c = 0, resta il monomio 3x², il prodotto di 3
   per x per x: 3x² = 3(x)(x)
   Controllo con Delta: Delta = 0: radici coincidenti x1 = x2 = 0.
2) Il programma scrive lo stesso prodotto: 3(x)(x), uguale.)"},
    {1, 1, 1,
     R"(I passaggi per x²+x+1
1) Raccoglimento totale: MCD(1, 1, 1) = 1, non c'è niente da raccogliere.
2) a = 1: cerco m, n con somma S = 1 e prodotto P = 1.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 1: 1+1 = 2 no.
   Nessuna coppia ha somma 1: non ci sono fattori con coefficienti interi.
3) Controllo con Delta: Delta = 1-4 = -3 < 0: nessuna radice reale, il trinomio
   è irriducibile.
4) Per questo il programma scrive «Non trovo la soluzione».)"},
    {1, 4, 2,
     R"(I passaggi per x²+4x+2
1) Raccoglimento totale: MCD(1, 4, 2) = 1, non c'è niente da raccogliere.
2) a = 1: cerco m, n con somma S = 4 e prodotto P = 2.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 2: 1+2 = 3 no.
   Nessuna coppia ha somma 4: non ci sono fattori con coefficienti interi.
3) Controllo con Delta: Delta = 16-8 = 8, non è un quadrato: le radici sono
   irrazionali.
   x1,2 = (-4 ± radice di 8)/2 = (-4 ± 2·radice di 2)/2 = -2 ± radice di 2: non
   ci sono fattori con coefficienti interi.
4) Per questo il programma scrive «Non trovo la soluzione».)"},
    {2, 4, 6,
     R"(I passaggi per 2x²+4x+6
1) Raccoglimento totale: MCD(2, 4, 6) = 2: 2x²+4x+6 = 2(x²+2x+3)
2) a = 1: cerco m, n con somma S = 2 e prodotto P = 3.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 3: 1+3 = 4 no.
   Nessuna coppia ha somma 2: non ci sono fattori con coefficienti interi.
3) Controllo con Delta: Delta = 16-48 = -32 < 0: nessuna radice reale, la
   parentesi è irriducibile.
4) Per questo il programma scrive «Non trovo la soluzione».)"},
    {minimum, minimum, minimum,
     R"(I passaggi per -2147483648x²-2147483648x-2147483648
1) Raccoglimento totale: MCD(2147483648, 2147483648, 2147483648) = 2147483648,
   a < 0: raccolgo -2147483648:
   -2147483648x²-2147483648x-2147483648 = -2147483648(x²+x+1)
2) a = 1: cerco m, n con somma S = 1 e prodotto P = 1.
   P > 0: concordi; S > 0: tutti e due positivi.
   Coppie con prodotto 1: 1+1 = 2 no.
   Nessuna coppia ha somma 1: non ci sono fattori con coefficienti interi.
3) Controllo con Delta: Delta = 4611686018427387904-18446744073709551616 =
   -13835058055282163712 < 0: nessuna radice reale, la parentesi è irriducibile.
4) Per questo il programma scrive «Non trovo la soluzione».)"},
    {2147483647, minimum, minimum,
     R"(I passaggi per 2147483647x²-2147483648x-2147483648
1) Raccoglimento totale: MCD(2147483647, 2147483648, 2147483648) = 1, non c'è
   niente da raccogliere.
2) a = 2147483647: cerco m, n con somma S = -2147483648 e prodotto P = a·c =
   2147483647·(-2147483648) = -4611686016279904256.
   P < 0: discordi; S < 0: è negativo quello più grande in valore assoluto.
   Troppe coppie da provare: uso Delta = S²-4P =
   4611686018427387904+18446744065119617024 = 23058430083547004928, non è un
   quadrato: nessuna coppia di interi va bene.
3) Controllo con Delta: Delta non è un quadrato: le radici sono irrazionali.
   x1,2 = (2147483648 ± radice di 23058430083547004928)/4294967294 = (1073741824
   ± 32768·radice di 5368709118)/2147483647: non ci sono fattori con
   coefficienti interi.
4) Per questo il programma scrive «Non trovo la soluzione».)"},
    {2147441940, 92681, -2147441940,
     R"(I passaggi per 2147441940x²+92681x-2147441940
1) Raccoglimento totale: MCD(2147441940, 92681, 2147441940) = 1, non c'è niente
   da raccogliere.
2) a = 2147441940: cerco m, n con somma S = 92681 e prodotto P = a·c =
   2147441940·(-2147441940) = -4611506885670963600.
   P < 0: discordi; S > 0: è positivo quello più grande in valore assoluto.
   Troppe coppie da provare: uso Delta = S²-4P = 8589767761+18446027542683854400
   = 18446027551273622161 = 4294883881², m, n = (92681 ± 4294883881)/2 =
   -2147395600 e 2147488281.
3) Spezzo il termine di primo grado: 2147441940x²+92681x-2147441940
   = 2147441940x²-2147395600x+2147488281x-2147441940
4) Raccoglimento parziale:
   = 46340x(46341x-46340) + 46341(46341x-46340) = (46341x-46340)(46340x+46341)
5) Verifica: (46341x-46340)(46340x+46341) = 2147441940x²+2147488281x-2147395600x
   -2147441940 = 2147441940x²+92681x-2147441940
   Controllo con Delta: x1,2 = (-92681 ± 4294883881)/4294883880:
   x1 = -46341/46340, x2 = 46340/46341. Quindi 2147441940x²+92681x-2147441940
   = 2147441940(x+46341/46340)(x-46340/46341)
6) Il programma scrive lo stesso prodotto: (46340x+46341)(46341x-46340), fattori
   scambiati; (46341x-46340)(46340x+46341), uguale.)"},
    {minimum, 2147483647, 0,
     R"(I passaggi per -2147483648x²+2147483647x
1) Raccoglimento totale: c = 0, x è in comune; MCD(2147483648, 2147483647) = 1 e
   a < 0: raccolgo -x: -2147483648x²+2147483647x = -x(2147483648x-2147483647)
2) Verifica: -x(2147483648x-2147483647) = -2147483648x²+2147483647x
   Controllo con Delta: Delta = 4611686014132420609-0 = 4611686014132420609 =
   2147483647², x1,2 = (-2147483647 ± 2147483647)/(-4294967296):
   x1 = 2147483647/2147483648, x2 = 0.
   Quindi -2147483648x²+2147483647x = -2147483648x(x-2147483647/2147483648)
3) Il programma scrive lo stesso prodotto: (-2147483648x+2147483647)(x), fattori
   scambiati e meno nel primo fattore; (-x)(2147483648x-2147483647), meno nel
   primo fattore.)"},
};

TEST(WorkedSteps, TextbookCasesWordForWord) {
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(testing::Message() << golden.a << ", " << golden.b << ", " << golden.c);
    // Any change in wording, order or line breaking of the steps fails here, and the golden text
    // has to change with it.
    EXPECT_EQ(utf8_lines(golden.a, golden.b, golden.c), golden.text);
  }
}

// Δ = b² - 4ac past 64 bits, exact: 2^62 + 2^64 - 2^33 and 2^62 - 2^64.
TEST(WorkedSteps, DiscriminantPastSixtyFourBits) {
  // b² = 2^62 and -4ac = 2^33(2^31-1) = 2^64-2^33, so the sum passes 2^64 and the high word is 1.
  const WorkedSteps widest = worked_steps(minimum, minimum, 2147483647);
  EXPECT_FALSE(widest.discriminant.negative);
  EXPECT_EQ(widest.discriminant.magnitude, (Uint128{1, (std::uint64_t{1} << 62) - (std::uint64_t{1} << 33)}));
  // b² = 2^62 and 4ac = 2^64, leaving -3·2^62, whose magnitude fits in the low word alone.
  const WorkedSteps lowest = worked_steps(minimum, minimum, minimum);
  EXPECT_TRUE(lowest.discriminant.negative);
  EXPECT_EQ(lowest.discriminant.magnitude, (Uint128{0, 3 * (std::uint64_t{1} << 62)}));
  // The exact value must reach the printed text in decimal too, not only the model.
  EXPECT_NE(utf8_lines(minimum, minimum, 2147483647).find("23058430083547004928"), std::string::npos);
}

// Every byte a glyph of code page 850 that prints (no control picture), and no "?" standing for a
// character the code page lacks.
std::string code_page_fault(const std::vector<Text>& lines, std::size_t width) {
  for (const Text& line : lines) {
    // Width is counted in bytes, which equals columns because each code page 850 character is one
    // byte.
    if (line.size() > width) return "too wide: " + cp850_to_utf8(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::uint8_t byte = code_at(line, i);
      // Bytes below 32 and 127 are controls; '?' is refused outright, so the steps may not contain
      // a literal question mark either.
      if (byte < 32 || byte == 127 || byte == '?') return "not a printed glyph in: " + cp850_to_utf8(line);
    }
  }
  return "";
}

// Elements of MathML Core and the fragment's own; every one closed, every & an entity.
std::string markup_fault(const std::string& html) {
  // Only these names pass; any other element, including a self-closing form such as <mi/>, is
  // reported by its name.
  static const std::set<std::string> allowed{"p", "samp", "math", "mrow", "mi", "mn", "mo", "msup", "msub", "mfrac", "msqrt"};
  std::vector<std::string> open;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html[at] == '&') {
      bool entity = false;
      // Entities are matched by prefix at the ampersand; any other & is a fault.
      for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;"}) entity = entity || html.compare(at, std::string(name).size(), name) == 0;
      if (!entity) return "a bare &";
      continue;
    }
    // A '>' reached here lies outside any tag, because each tag is skipped whole from '<' to its
    // '>'.
    if (html[at] == '>') return "a bare >";
    if (html[at] != '<') continue;
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) return "an unclosed tag";
    std::string tag = html.substr(at + 1, end - at - 1);
    // Scanning resumes after the tag's '>', so nothing inside the tag is read as text.
    at = end;
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.erase(0, 1);
    const std::string name = tag.substr(0, tag.find(' '));
    if (!allowed.count(name)) return "element " + name;
    // The only attribute allowed is mathvariant="normal" on mi, written exactly so; any other
    // spacing or quoting fails.
    if (name != tag && tag != R"(mi mathvariant="normal")") return "attributes " + tag;
    if (!closing) {
      open.push_back(name);
    } else {
      // Tags form a stack: a closing tag must match the innermost open one.
      if (open.empty() || open.back() != name) return "misnested " + name;
      open.pop_back();
    }
  }
  // Anything still open at the end is reported by its innermost name.
  return open.empty() ? "" : "unclosed " + open.back();
}

struct Trinomial {
  std::int32_t a, b, c;
};

// Small ones, products of factors (they factor), any 32-bit values, and the extremes.
std::vector<Trinomial> random_trinomials(std::size_t count) {
  // Fixed seed, so every run checks the same trinomials.
  std::mt19937_64 random(23);
  const std::int64_t extremes[] = {minimum, minimum + 1, -1, 0, 1, 2, 2147483646, 2147483647};
  std::vector<Trinomial> set;
  set.reserve(count);
  while (set.size() < count) {
    std::int64_t a = 0, b = 0, c = 0;
    // The slot number picks the kind, so the five kinds stay in rotation; a rejected draw retries
    // the same slot because size() has not grown.
    switch (set.size() % 5) {
      case 0: {
        std::uniform_int_distribution<std::int64_t> small(-60, 60);
        a = small(random), b = small(random), c = small(random);
        break;
      }
      case 1: {
        const int bits = 1 + static_cast<int>(random() % 15);
        std::uniform_int_distribution<std::int64_t> factor(-(std::int64_t{1} << bits), std::int64_t{1} << bits);
        const std::int64_t p = factor(random), q = factor(random), r = factor(random), s = factor(random);
        // Expanding (px+q)(rx+s) gives a trinomial known to factor; with every factor at most 2^15
        // in size, a and c stay within 2^30, but b can reach 2^31, so it is drawn again when out
        // of range.
        a = p * r, b = p * s + q * r, c = q * s;
        if (b < minimum || b > 2147483647) continue;
        break;
      }
      case 2:
      case 3:
        // Truncating a 64-bit draw to int32 gives any 32-bit value, sign included.
        a = static_cast<std::int32_t>(random()), b = static_cast<std::int32_t>(random()), c = static_cast<std::int32_t>(random());
        // Slots 3, 13, 23 and so on take c = 0: every other case-3 draw.
        if (set.size() % 10 == 3) c = 0;
        break;
      default:
        // Each coefficient is picked independently from the extremes, so combinations such as a =
        // b = c = minimum occur.
        a = extremes[random() % 8], b = extremes[random() % 8], c = extremes[random() % 8];
    }
    // a = 0 is not a trinomial; the slot is drawn again.
    if (a == 0) continue;
    set.push_back({static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), static_cast<std::int32_t>(c)});
  }
  return set;
}

TEST(WorkedSteps, EveryEquationTrueAndTheProgramsLinesQuoted) {
  std::size_t most_lines = 0, count = 0;
  for (const Trinomial& t : random_trinomials(200000)) {
    const WorkedSteps steps = worked_steps(t.a, t.b, t.c);
    SCOPED_TRACE(testing::Message() << t.a << ", " << t.b << ", " << t.c);
    // An empty string from the tests' own expander means every equation written in the steps
    // holds.
    ASSERT_EQ(reference::check_steps(steps), "");

    const Factorisations found = find_factorisations(t.a, t.b, t.c);
    std::vector<Text> search_forms;
    for (const ResultLine& line : found.lines) search_forms.push_back(line.first_factor + line.second_factor);
    // program_forms must list the search's lines in the search's order, each as first factor
    // followed by second factor.
    ASSERT_EQ(steps.program_forms, search_forms);
    std::vector<Text> quoted;
    for (const Paragraph& paragraph : steps.paragraphs) {
      for (const Piece& piece : paragraph.pieces) {
        if (piece.kind == PieceKind::program_form) quoted.push_back(piece.text);
      }
    }
    // The program_form pieces quoted in the paragraphs must be the same forms, in the same order.
    ASSERT_EQ(quoted, search_forms);

    // The lines of one in five: laying them out costs more than the model.
    if (count++ % 5 != 0) continue;
    const std::vector<Text> lines = worked_steps_lines(steps, 80);
    ASSERT_EQ(code_page_fault(lines, 80), "");
    most_lines = std::max(most_lines, lines.size());
  }
  RecordProperty("most_lines_at_80_columns", static_cast<int>(most_lines));
  // Even the longest layout must fit 24 rows of 80 columns; the actual maximum is recorded as a
  // test property.
  EXPECT_LE(most_lines, 24u);
}

TEST(WorkedSteps, NarrowWidthsAndTheMarkupStayWithinTheirRules) {
  for (const Trinomial& t : random_trinomials(10000)) {
    SCOPED_TRACE(testing::Message() << t.a << ", " << t.b << ", " << t.c);
    const WorkedSteps steps = worked_steps(t.a, t.b, t.c);
    // At narrowest_steps_width and at 57 columns, every line must still fit and print in code page
    // 850.
    ASSERT_EQ(code_page_fault(worked_steps_lines(steps, narrowest_steps_width), narrowest_steps_width), "");
    ASSERT_EQ(code_page_fault(worked_steps_lines(steps, 57), 57), "");
    ASSERT_EQ(markup_fault(worked_steps_mathml(steps)), "");
  }
}

// Coefficients a student types fit a window: at most 14 lines of 80 columns.
TEST(WorkedSteps, SchoolSizedTrinomialsTakeAtMostFourteenLines) {
  for (std::int32_t a = -12; a <= 12; ++a) {
    // For odd a only even b is tried (a & 1 is 1 for negative odd a too), halving the work for
    // those rows.
    for (std::int32_t b = -36; b <= 36; b += 1 + (a & 1)) {
      for (std::int32_t c = -36; c <= 36; ++c) {
        // a = 0 is skipped inside the innermost loop, so its b and c values are still walked
        // through.
        if (a == 0) continue;
        const std::vector<Text> lines = worked_steps_lines(worked_steps(a, b, c), 80);
        ASSERT_LE(lines.size(), 14u) << a << ", " << b << ", " << c;
      }
    }
  }
}

TEST(WorkedStepsMathml, TypesetsDeltaRootsFractionsAndSquares) {
  // 6x²+5x+1 brings a square Δ, fractional roots and quoted program forms into one output.
  const std::string html = worked_steps_mathml(worked_steps(6, 5, 1));
  EXPECT_EQ(markup_fault(html), "");
  // x² is set as msup, coefficients as mn and signs as mo.
  EXPECT_NE(html.find("<p>I passaggi per <math><mrow><mn>6</mn><msup><mi>x</mi><mn>2</mn></msup><mo>+</mo><mn>5</mn><mi>x</mi><mo>+</mo><mn>1</mn></mrow></math></p>"),
            std::string::npos)
      << html;
  // Δ is an upright mi, and the minus sign is U+2212, not the ASCII hyphen.
  EXPECT_NE(html.find(R"(<math><mrow><mi mathvariant="normal">Δ</mi><mo>=</mo><mn>25</mn><mo>−</mo><mn>24</mn><mo>=</mo><mn>1</mn><mo>=</mo><msup><mn>1</mn><mn>2</mn></msup></mrow></math>)"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<mo>(</mo><mi>x</mi><mo>+</mo><mfrac><mn>1</mn><mn>2</mn></mfrac><mo>)</mo>"), std::string::npos) << html;
  // The program's own line is quoted as plain text in samp, not typeset.
  EXPECT_NE(html.find("<samp>(3x+1)(2x+1)</samp>"), std::string::npos) << html;
  EXPECT_NE(html.find("non c'è niente da raccogliere."), std::string::npos) << html;

  const std::string irrational = worked_steps_mathml(worked_steps(1, 4, 2));
  // For x²+4x+2 the roots simplify to −2 ± √2, with the root set in msqrt.
  EXPECT_NE(irrational.find("<mo>−</mo><mn>2</mn><mo>±</mo><msqrt><mn>2</mn></msqrt>"), std::string::npos) << irrational;
  EXPECT_NE(worked_steps_mathml(worked_steps(1, 1, 1)).find("scrive «Non trovo la soluzione»."), std::string::npos);
}

}  // namespace
}  // namespace qv
