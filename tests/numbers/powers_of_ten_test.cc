#include "component/numbers/powers_of_ten.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <string>

#include "step_model.h"
#include "support/real_printing.h"

namespace tallix {
namespace {

mpz_class PowerOfTenExact(unsigned long n) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, n);
  return r;
}

mpz_class FromU64(std::uint64_t v) {
  mpz_class r = static_cast<unsigned long>(v >> 32);
  r <<= 32;
  r += static_cast<unsigned long>(v & 0xFFFFFFFFu);
  return r;
}

// (m * 2^e) * 2^scale as an integer; scale makes it integral.
mpz_class Scaled(const mpz_class& m, long e, long scale) { return m << (e + scale); }

class NearestPowerOfTenTest : public testing::TestWithParam<int> {};

// Proves with exact integers that each constant c = S * 2^q is at least as
// close to 10^N as both of its neighbours among 64-bit significands, and that
// a tie would go to the even significand. The neighbour below 2^63 * 2^q is
// (2^64 - 1) * 2^(q - 1), one binade down.
TEST_P(NearestPowerOfTenTest, IsTheNearestExtendedValue) {
  const int k = GetParam();
  const unsigned long n = 8ul << k;
  const ExtF80 c = detail::kBinaryPowersOfTen[k];
  ASSERT_FALSE(ExtF80Sign(c));
  ASSERT_NE(c.signif >> 63, 0u) << "not normalised";
  ASSERT_LT(ExtF80Exp(c), kExtF80MaxExp);

  const mpz_class s = FromU64(c.signif);
  const long q = ExtF80Exp(c) - kExtF80Bias - 63;
  const mpz_class two63 = mpz_class(1) << 63;
  const mpz_class two64 = mpz_class(1) << 64;
  const long scale = q - 1 < 0 ? 1 - q : 0;
  const mpz_class target = PowerOfTenExact(n) << scale;
  const mpz_class value = Scaled(s, q, scale);
  const mpz_class above = s + 1 == two64 ? Scaled(two63, q + 1, scale) : Scaled(s + 1, q, scale);
  const mpz_class below = s == two63 ? Scaled(two64 - 1, q - 1, scale) : Scaled(s - 1, q, scale);

  const mpz_class distance = abs(target - value);
  for (const mpz_class& neighbour : {above, below}) {
    const mpz_class other = abs(target - neighbour);
    EXPECT_LE(distance, other) << "10^" << n << " = " << ExtF80Hex(c);
    if (distance == other) {
      EXPECT_TRUE(mpz_even_p(s.get_mpz_t())) << "a tie must go to the even significand";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EightTimesPowersOfTwo, NearestPowerOfTenTest, testing::Range(0, 10),
                         [](const auto& info) {
                           return "TenToThe" + std::to_string(8 << info.param);
                         });

TEST(NearestPowerOfTenTest, TenToTheEightAndSixteenAreExact) {
  for (int k = 0; k < 2; ++k) {
    const ExtF80 c = detail::kBinaryPowersOfTen[k];
    const long q = ExtF80Exp(c) - kExtF80Bias - 63;
    ASSERT_LT(q, 0);
    EXPECT_EQ(FromU64(c.signif), PowerOfTenExact(8 << k) << -q) << k;
  }
}

// PowerOfTen must multiply from the lowest set bit up, rounding each product;
// the model builds the same chain from its own constants.
TEST(PowerOfTenTest, BuildsEveryPowerUpTo4096AsTheModelDoes) {
  for (int n = 0; n <= detail::kLargestPowerOfTen; ++n) {
    const model::Value expected = model::ScaleByPowerOfTen(model::FromInteger(1), n);
    ASSERT_EQ(ExtF80Hex(detail::PowerOfTen(n)), ExtF80Hex(model::ToExtF80(expected))) << n;
  }
}

TEST(PowerOfTenTest, IsExactUpToTenToThe27) {
  for (int n = 0; n <= 27; ++n) {
    const ExtF80 p = detail::PowerOfTen(n);
    const long q = ExtF80Exp(p) - kExtF80Bias - 63;
    if (q >= 0) {
      EXPECT_EQ(FromU64(p.signif) << q, PowerOfTenExact(n)) << n;
    } else {
      EXPECT_EQ(FromU64(p.signif), PowerOfTenExact(n) << -q) << n;
    }
  }
}

}  // namespace
}  // namespace tallix
