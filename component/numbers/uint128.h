#ifndef TALLIX_COMPONENT_NUMBERS_UINT128_H_
#define TALLIX_COMPONENT_NUMBERS_UINT128_H_

// The one 128-bit unsigned integer of the library, as far as the extended
// arithmetic and the integer remainder need it. Portable C++20: the product
// uses the compiler's 128-bit type where there is one and 32-bit pieces
// elsewhere, with the same result.
#include <cstdint>

namespace tallix::detail {

struct Uint128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
  friend constexpr bool operator<(Uint128 a, Uint128 b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
  }
  // Both wrap around modulo 2^128.
  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return Uint128{a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return Uint128{a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
  }
};

// m * 2^shift for 0 <= shift < 128; bits shifted past the top are lost.
constexpr Uint128 ShiftedToUint128(std::uint64_t m, int shift) {
  if (shift == 0) return Uint128{0, m};
  if (shift >= 64) return Uint128{m << (shift - 64), 0};
  return Uint128{m >> (64 - shift), m << shift};
}

// The exact product of a and b from 32-bit pieces, for compilers without a
// 128-bit type.
constexpr Uint128 Mul64To128ByPieces(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
  const std::uint64_t a_lo = a & kLow32, a_hi = a >> 32;
  const std::uint64_t b_lo = b & kLow32, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  // At most 3 * (2^32 - 1) + (2^32 - 1)^2 < 2^64: no carry is lost.
  const std::uint64_t mid = (lo_lo >> 32) + (hi_lo & kLow32) + lo_hi;
  return Uint128{hi_hi + (hi_lo >> 32) + (mid >> 32), (mid << 32) | (lo_lo & kLow32)};
}

// The exact product of a and b.
constexpr Uint128 Mul64To128(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Native = unsigned __int128;
  const Native product = static_cast<Native>(a) * b;
  return Uint128{static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return Mul64To128ByPieces(a, b);
#endif
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_NUMBERS_UINT128_H_
