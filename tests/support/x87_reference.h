#pragma once
// The number functions on the x87 unit's own long double: the reference that the software extended
// real must match bit for bit. Built only where long double is the x87 type.
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "number/extended.h"
#include "text/text.h"

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define QV_X87_LONG_DOUBLE 1
#endif

#ifdef QV_X87_LONG_DOUBLE

namespace qv::x87 {

// The same ten bytes seen as either type.
inline long double native(Extended value) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = value.significand();
  const std::uint16_t sign_and_exponent = value.sign_and_exponent();
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &sign_and_exponent, sizeof sign_and_exponent);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

inline Extended software(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand;
  std::uint16_t sign_and_exponent;
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&sign_and_exponent, bytes + 8, sizeof sign_and_exponent);
  return Extended::from_fields(sign_and_exponent, significand);
}

long double scale_by_ten_power(long double value, std::int16_t p);
Text number_text(long double value);
Text integer_text(long double value);
long double text_to_number(const Text& text);
std::int32_t coefficient_keeping_low_32_bits(long double typed);
std::int32_t coefficient_saturating_to_minimum(long double typed);

// What the hardware itself gives: FRNDINT, FISTTP and FSTP to single precision (a NaN as the
// program's one quiet NaN).
long double round_to_integral(long double value);
std::int64_t truncate_to_int64(long double value);
std::int32_t truncate_to_int32(long double value);
std::uint32_t nearest_single_bits(long double value);

}  // namespace qv::x87

#endif
