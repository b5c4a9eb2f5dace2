#pragma once
// A trinomial from a fuzzer's bytes: a, b and c as three 32-bit values, or, when the 13th byte is
// odd, a product (p·x + q)(r·x + s) of 16-bit factors, so that factorable big trinomials are common.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qv::fuzzing {

struct FuzzedTrinomial {
  std::int32_t a, b, c;
  bool product;  // made as a product of two factors
};

// None for fewer than 12 bytes, an a of 0, or a product whose b does not fit 32 bits.
inline std::optional<FuzzedTrinomial> fuzzed_trinomial(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return std::nullopt;
  FuzzedTrinomial t{0, 0, 0, size > 12 && data[12] % 2 == 1};
  if (t.product) {
    std::int16_t f[4];
    std::memcpy(f, data, 8);
    const std::int64_t wide_b = std::int64_t{f[0]} * f[3] + std::int64_t{f[1]} * f[2];
    if (wide_b < INT32_MIN || wide_b > INT32_MAX) return std::nullopt;
    t.a = std::int32_t{f[0]} * f[2];
    t.b = static_cast<std::int32_t>(wide_b);
    t.c = std::int32_t{f[1]} * f[3];
  } else {
    std::memcpy(&t.a, data, 4);
    std::memcpy(&t.b, data + 4, 4);
    std::memcpy(&t.c, data + 8, 4);
  }
  if (t.a == 0) return std::nullopt;
  return t;
}

}  // namespace qv::fuzzing
