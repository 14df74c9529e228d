#ifndef TALLIX_COMPONENT_NUMBERS_POWERS_OF_TEN_H_
#define TALLIX_COMPONENT_NUMBERS_POWERS_OF_TEN_H_

#include <array>
#include <cstdint>

#include "component/numbers/ext_f80.h"

// Decimal scaling shared by the number reader and the number writer. Both must
// round at exactly the same steps, so the powers are built one way only.
namespace tallix::detail {

// The extended values nearest to 10^(8 * 2^k), k = 0..9 (10^8 up to 10^4096),
// ties to even. 10^8 and 10^16 are exact; the rest are rounded once from the
// exact integer, which no chain of extended multiplications would reproduce.
inline constexpr std::array<ExtF80, 10> kBinaryPowersOfTen = {{
    {0xBEBC200000000000, 0x4019},  // 10^8
    {0x8E1BC9BF04000000, 0x4034},  // 10^16
    {0x9DC5ADA82B70B59E, 0x4069},  // 10^32
    {0xC2781F49FFCFA6D5, 0x40D3},  // 10^64
    {0x93BA47C980E98CE0, 0x41A8},  // 10^128
    {0xAA7EEBFB9DF9DE8E, 0x4351},  // 10^256
    {0xE319A0AEA60E91C7, 0x46A3},  // 10^512
    {0xC976758681750C17, 0x4D48},  // 10^1024
    {0x9E8B3B5DC53D5DE5, 0x5A92},  // 10^2048
    {0xC46052028A20979B, 0x7525},  // 10^4096
}};

inline constexpr int kLargestPowerOfTen = 4096;

// Returns 10^n for 0 <= n <= 8191 in extended precision: the exact 10^(n mod 8)
// multiplied, from the lowest set bit of n div 8 up, by the matching entry of
// kBinaryPowersOfTen, each product rounded. Not the nearest value in general.
ExtF80 PowerOfTen(int n);

// Returns x * 10^n (n > 0) or x / 10^n (n < 0), rounded at each step: while
// |n| exceeds 4096, x is first scaled by the value nearest to 10^4096 and |n|
// reduced by 4096; then x is scaled once by PowerOfTen(|n|). An overflow gives
// an infinity, an underflow a denormal or zero.
ExtF80 ScaleByPowerOfTen(ExtF80 x, std::int64_t n);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_NUMBERS_POWERS_OF_TEN_H_
