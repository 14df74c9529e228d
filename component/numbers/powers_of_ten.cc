#include "component/numbers/powers_of_ten.h"

namespace tallix::detail {
namespace {

// 10^n by the rounding steps PowerOfTen promises, for any n in its range.
ExtF80 BuildPowerOfTen(int n) {
  static constexpr std::array<std::int64_t, 8> kSmall = {1,      10,      100,       1000,
                                                         10'000, 100'000, 1'000'000, 10'000'000};
  ExtF80 p = I64ToExtF80(kSmall[n % 8]);
  int high = n / 8;
  for (int k = 0; high != 0; ++k, high >>= 1) {
    if ((high & 1) != 0) p = ExtF80Mul(p, kBinaryPowersOfTen[k]);
  }
  return p;
}

// The powers that number texts of calculations need (a digit count and an
// exponent of up to about 40 either way), built once by the same steps, so
// that a look-up gives the very bits the chain of products would.
constexpr int kCachedPowers = 128;

const std::array<ExtF80, kCachedPowers>& CachedPowersOfTen() {
  static const std::array<ExtF80, kCachedPowers> cache = [] {
    std::array<ExtF80, kCachedPowers> powers;
    for (int n = 0; n < kCachedPowers; ++n) powers[n] = BuildPowerOfTen(n);
    return powers;
  }();
  return cache;
}

}  // namespace

ExtF80 PowerOfTen(int n) { return n < kCachedPowers ? CachedPowersOfTen()[n] : BuildPowerOfTen(n); }

ExtF80 ScaleByPowerOfTen(ExtF80 x, std::int64_t n) {
  const bool up = n > 0;
  std::int64_t magnitude = up ? n : -n;
  const ExtF80 largest = kBinaryPowersOfTen.back();
  // Texts of component length need this at most once; longer ones keep going
  // until the value has certainly overflowed or vanished.
  while (magnitude > kLargestPowerOfTen) {
    x = up ? ExtF80Mul(x, largest) : ExtF80Div(x, largest);
    magnitude -= kLargestPowerOfTen;
    if (ExtF80IsZero(x) || ExtF80IsSpecial(x)) return x;
  }
  if (magnitude == 0) return x;
  const ExtF80 p = PowerOfTen(static_cast<int>(magnitude));
  return up ? ExtF80Mul(x, p) : ExtF80Div(x, p);
}

}  // namespace tallix::detail
