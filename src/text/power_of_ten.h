#pragma once
// The power-of-ten tables shared by number_text and text_to_number.
#include <array>
#include <cstdint>

#include "text/extended.h"

namespace qv {

// 10^0 .. 10^7: exact 32-bit integers for the low three bits of a power.
inline constexpr std::array<std::uint32_t, 8> small_powers_of_ten = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
};

// 10^(8*2^b) for b = 0..9, each the extended real nearest to it; 10^8 and 10^16 are exact.
inline constexpr std::array<extended, 10> large_powers_of_ten = {
    1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L,
};

inline constexpr int largest_table_exponent = 4096;

}  // namespace qv
