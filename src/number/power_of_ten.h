#pragma once
// The power-of-ten tables shared by number_text and text_to_number.
#include <array>
#include <cstdint>

#include "number/extended.h"

namespace qv {

// 10^0 .. 10^7: exact 32-bit integers for the low three bits of a power.
inline constexpr std::array<std::uint32_t, 8> small_powers_of_ten = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
};

// 10^(8*2^b) for b = 0..9, each the extended real nearest to it; 10^8 and 10^16 are exact.
inline constexpr std::array<Extended, 10> large_powers_of_ten = {
    Extended::from_fields(0x4019, 0xBEBC200000000000),  // 10^8
    Extended::from_fields(0x4034, 0x8E1BC9BF04000000),  // 10^16
    Extended::from_fields(0x4069, 0x9DC5ADA82B70B59E),  // 10^32
    Extended::from_fields(0x40D3, 0xC2781F49FFCFA6D5),  // 10^64
    Extended::from_fields(0x41A8, 0x93BA47C980E98CE0),  // 10^128
    Extended::from_fields(0x4351, 0xAA7EEBFB9DF9DE8E),  // 10^256
    Extended::from_fields(0x46A3, 0xE319A0AEA60E91C7),  // 10^512
    Extended::from_fields(0x4D48, 0xC976758681750C17),  // 10^1024
    Extended::from_fields(0x5A92, 0x9E8B3B5DC53D5DE5),  // 10^2048
    Extended::from_fields(0x7525, 0xC46052028A20979B),  // 10^4096
};

inline constexpr int largest_table_exponent = 4096;

}  // namespace qv
