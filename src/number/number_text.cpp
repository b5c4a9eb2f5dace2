#include "number/number_text.h"

#include <cstdint>
#include <string>

#include "number/decimal_formatter.h"

namespace qv {

namespace decimal {

std::string kept_digits(std::uint64_t fifteen) {
  std::string digits = std::to_string(fifteen);
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

namespace {

std::string exponent_form(const std::string& digits, const char* exponent_sign, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(".").append(digits, 1);
  return text.append(exponent_sign).append(std::to_string(exponent));
}

}  // namespace

std::string layout(const std::string& digits, int e) {
  const int n = static_cast<int>(digits.size());
  if (e > significant_digits) return exponent_form(digits, "E+", e - 1);
  if (e <= 0 && n - e > significant_digits) return exponent_form(digits, "E-", 1 - e);
  if (e >= n) return digits + std::string(static_cast<std::size_t>(e - n), '0');
  if (e > 0) return std::string(digits, 0, static_cast<std::size_t>(e)).append(".").append(digits, static_cast<std::size_t>(e));
  return std::string(".").append(static_cast<std::size_t>(-e), '0').append(digits);
}

Text signed_text(bool negative, const std::string& digits) { return Text(negative ? "-" : " ").append(digits); }

}  // namespace decimal

Extended scale_by_ten_power(Extended value, std::int16_t p) {
  return decimal::scale_by_ten_power<decimal::ExtendedArithmetic>(value, p);
}

Text number_text(Extended value) {
  return text_or_fallback([&] { return decimal::number_text<decimal::ExtendedArithmetic>(value); }, [] { return Text(); });
}

Text integer_text(Extended value) { return trim_trailing_blanks(trim_leading_blanks(number_text(value))); }

}  // namespace qv
