// Any 32-bit trinomial with a != 0: no crash, no undefined behaviour, every result line multiplied
// back gives the trinomial, lines exist exactly when the discriminant is a square (c != 0), and for
// small |a| and |c| the outcome is the plain divisor scan's, text for text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "../tests/support/plain_scan.h"
#include "app/factor_search.h"
#include "fuzzed_trinomial.h"

namespace {

// Signed 128-bit integers keep b² − 4ac and the expanded products of parsed factors exact, since
// 32-bit inputs make them exceed 64 bits.
__extension__ typedef __int128 wide;

// Aborting makes the fuzzer keep the input as a crash, and the message on standard error names
// which check failed.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Reads an optional sign and digits at `at`; no digits gives `missing` with that sign.
wide read_number(const std::string& text, std::size_t& at, wide missing) {
  wide sign = 1;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-') sign = -1;
    ++at;
  }
  wide value = 0;
  bool digits = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    digits = true;
    // The cap keeps value·10 far from overflowing `wide`. Any 32-bit coefficient has at most ten
    // digits, so only a longer run of digits fails here.
    require(value < (wide{1} << 40), "number too long");
  }
  return sign * (digits ? value : missing);
}

void expect_text(const std::string& text, std::size_t& at, const char* piece) {
  require(text.compare(at, std::strlen(piece), piece) == 0, "unexpected text");
  at += std::strlen(piece);
}

struct Linear {
  wide leading, x, constant;  // leading·(x·X + constant)
};

// "g(px+q)", "(px-q)", "(x)", "-2(x)": the leading number and the sign of p are optional.
Linear parse_factor(const std::string& text) {
  std::size_t at = 0;
  Linear f{1, 1, 0};
  // For "3(2x-5)", the leading number is 3, x is 2 and the constant is −5. For "(x)", every
  // default holds: leading 1, x 1, constant 0.
  if (text[0] != '(') f.leading = read_number(text, at, 1);
  expect_text(text, at, "(");
  f.x = read_number(text, at, 1);
  expect_text(text, at, "x");
  // With no constant before ")", the constant stays 0. If the text ends here, `text[at]` reads the
  // string's terminating '\0', and the `expect_text` below then fails.
  if (text[at] != ')') f.constant = read_number(text, at, 0);
  expect_text(text, at, ")");
  require(at == text.size(), "text after the factor");
  return f;
}

void check_header(const qv::Factorisations& found, std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::string& h = found.header;
  std::size_t at = 0;
  expect_text(h, at, "(");
  // The header is parsed back and each number is compared with the input. A missing a counts as 1,
  // and a missing b or c counts as 0.
  require(read_number(h, at, 1) == a, "header a");
  expect_text(h, at, "x\xFD");
  require(read_number(h, at, 0) == b, "header b");
  expect_text(h, at, "x");
  require(read_number(h, at, 0) == c, "header c");
  expect_text(h, at, ") = ");
  require(at == h.size(), "text after the header");
}

bool discriminant_is_square(std::int64_t a, std::int64_t b, std::int64_t c) {
  const wide d = wide{b} * b - 4 * wide{a} * c;
  if (d < 0) return false;
  // d ≤ b² + 4|a·c| < 2^62 + 2^64, so its square root is below 2^33, and 2^34 is a safe upper
  // bound.
  wide low = 0, high = wide{1} << 34;  // d < 2^66
  while (low < high) {
    // Rounding `mid` up means `low = mid` always moves the search forward. The loop ends with `low
    // = floor(√d)`; for d = 49, that is 7, and 7·7 == 49.
    const wide mid = (low + high + 1) / 2;
    if (mid * mid <= d) low = mid; else high = mid - 1;
  }
  return low * low == d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<qv::fuzzing::FuzzedTrinomial> trinomial = qv::fuzzing::fuzzed_trinomial(data, size);
  if (!trinomial) return 0;
  const auto [a, b, c, product] = *trinomial;
  // A trinomial built as a product with c ≠ 0 must give at least one line.
  if (product && c != 0) require(!qv::find_factorisations(a, b, c).lines.empty(), "a product factors");

  const qv::Factorisations found = qv::find_factorisations(a, b, c);
  check_header(found, a, b, c);
  require(found.lines.size() <= 2, "at most two lines");
  for (const qv::ResultLine& line : found.lines) {
    const Linear first = parse_factor(line.first_factor);
    const Linear second = parse_factor(line.second_factor);
    // Each line must be a normalised second factor times leading·(first factor). Expanding
    // leading·(p·x + q)(r·x + s) must give back a, b and c exactly.
    require(second.leading == 1 && second.x > 0, "the second factor has a positive x coefficient");
    require(first.leading * first.x * second.x == a, "x² coefficient");
    require(first.leading * (first.x * second.constant + first.constant * second.x) == b, "x coefficient");
    require(first.leading * first.constant * second.constant == c, "constant");
  }
  if (found.lines.size() == 2) {
    require(found.lines[0].first_factor != found.lines[1].first_factor ||
                found.lines[0].second_factor != found.lines[1].second_factor,
            "two different lines");
  }
  // With c = 0, the discriminant is b², which is always a square, so the equivalence is only
  // checked when c ≠ 0.
  if (c != 0) {
    require(found.lines.empty() != discriminant_is_square(a, b, c), "lines exactly for a square discriminant");
    // `llabs` on 64-bit values is used because taking the absolute value of INT32_MIN in 32 bits
    // would overflow.
    const std::int64_t a_size = std::llabs(a), c_size = std::llabs(c);
    if (a_size <= 3000 && c_size <= 3000) {
      const qv::Factorisations scanned = qv::reference::plain_scan(a, b, c);
      require(scanned.header == found.header && scanned.common_divisor == found.common_divisor, "header and divisor");
      require(scanned.lines.size() == found.lines.size(), "as many lines as the scan");
      // The lines must match both in text and in order, not just as a set.
      for (std::size_t i = 0; i < scanned.lines.size(); ++i) {
        require(scanned.lines[i].first_factor == found.lines[i].first_factor &&
                    scanned.lines[i].second_factor == found.lines[i].second_factor,
                "the scan's lines in the scan's order");
      }
    }
  }
  return 0;
}
