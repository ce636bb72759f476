#pragma once
// The powers of ten by which the number field conversion scales a decimal
// mantissa: three factors at the most, from three small tables per direction.

#include <array>
#include <cstdint>

namespace conio {

// significand * 2^exponent2, the significand's top bit set.
struct TenPowerParts {
  std::uint64_t significand;
  int exponent2;
};

// The factors for a decimal exponent of magnitude n: units[n % 8 - 1],
// eights[n / 8 % 8 - 1] and sixty_fours[n / 64 - 1], each skipped when its
// index would be -1.
struct TenPowerTable {
  std::array<TenPowerParts, 7> units;        // 10^1 to 10^7
  std::array<TenPowerParts, 7> eights;       // 10^8 to 10^56 in steps of 8
  std::array<TenPowerParts, 5> sixty_fours;  // 10^64 to 10^320 in steps of 64
};

// Each entry is the 64-bit-significand value nearest to the exact power,
// generated with exact rational arithmetic (Python's fractions module); the
// unit test recomputes every entry with big integers. Up to 10^27 the powers
// are exact. The last entry of TEN_POWERS_UP lies past the largest decimal
// exponent the conversion uses (314); it is kept so that both directions have
// the same shape.
// This file is the output of tools/number_parse_powers.py: regenerate, never edit.
inline constexpr TenPowerTable TEN_POWERS_UP = {
    {{
        {0xA000000000000000, -60},  // 10^1
        {0xC800000000000000, -57},  // 10^2
        {0xFA00000000000000, -54},  // 10^3
        {0x9C40000000000000, -50},  // 10^4
        {0xC350000000000000, -47},  // 10^5
        {0xF424000000000000, -44},  // 10^6
        {0x9896800000000000, -40},  // 10^7
    }},
    {{
        {0xBEBC200000000000, -37},  // 10^8
        {0x8E1BC9BF04000000, -10},  // 10^16
        {0xD3C21BCECCEDA100, 16},   // 10^24
        {0x9DC5ADA82B70B59E, 43},   // 10^32
        {0xEB194F8E1AE525FD, 69},   // 10^40
        {0xAF298D050E4395D7, 96},   // 10^48
        {0x82818F1281ED44A0, 123},  // 10^56
    }},
    {{
        {0xC2781F49FFCFA6D5, 149},   // 10^64
        {0x93BA47C980E98CE0, 362},   // 10^128
        {0xE070F78D3927556B, 574},   // 10^192
        {0xAA7EEBFB9DF9DE8E, 787},   // 10^256
        {0x81842F29F2CCE376, 1000},  // 10^320
    }},
};

inline constexpr TenPowerTable TEN_POWERS_DOWN = {
    {{
        {0xCCCCCCCCCCCCCCCD, -67},  // 10^-1
        {0xA3D70A3D70A3D70A, -70},  // 10^-2
        {0x83126E978D4FDF3B, -73},  // 10^-3
        {0xD1B71758E219652C, -77},  // 10^-4
        {0xA7C5AC471B478423, -80},  // 10^-5
        {0x8637BD05AF6C69B6, -83},  // 10^-6
        {0xD6BF94D5E57A42BC, -87},  // 10^-7
    }},
    {{
        {0xABCC77118461CEFD, -90},   // 10^-8
        {0xE69594BEC44DE15B, -117},  // 10^-16
        {0x9ABE14CD44753B53, -143},  // 10^-24
        {0xCFB11EAD453994BA, -170},  // 10^-32
        {0x8B61313BBABCE2C6, -196},  // 10^-40
        {0xBB127C53B17EC159, -223},  // 10^-48
        {0xFB158592BE068D2F, -250},  // 10^-56
    }},
    {{
        {0xA87FEA27A539E9A5, -276},   // 10^-64
        {0xDDD0467C64BCE4A1, -489},   // 10^-128
        {0x91FF83775423CC06, -701},   // 10^-192
        {0xC0314325637A193A, -914},   // 10^-256
        {0xFD00B897478238D1, -1127},  // 10^-320
    }},
};

}  // namespace conio
