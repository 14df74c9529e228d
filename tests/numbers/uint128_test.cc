/*
 * Checks 128-bit unsigned integers made of two 64-bit halves, written high half first. Products
 * are computed in two ways that must agree, on chosen edges and on random operands. Sums,
 * differences and comparisons come from a table whose rows give two operands and all three
 * results, while shifts are checked against fixed values.
 */
#include "component/numbers/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/case_names.h"
#include "support/random_reals.h"

namespace tallix::detail {
namespace {

using testing_support::PrintTo;
using testing_support::TestSeed;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// The product from 32-bit pieces, which compilers without a 128-bit type
// use, against the native one, on the carries that matter and at random.
TEST(Uint128Test, ProductByPiecesEqualsTheNativeProduct) {
  std::vector<std::uint64_t> edges = {
      0, 1, 0xFFFFFFFF, 0x100000000, kAllOnes, kAllOnes - 1, std::uint64_t{1} << 63};
  for (const std::uint64_t a : edges) {
    for (const std::uint64_t b : edges) EXPECT_EQ(Mul64To128ByPieces(a, b), Mul64To128(a, b));
  }
  // Agreement alone would miss an error common to both ways, so this pins one result: (2^64 - 1)^2
  // is 2^128 - 2^65 + 1, whose high half is 2^64 - 2 and low half 1.
  static_assert(Mul64To128(kAllOnes, kAllOnes) == Uint128{kAllOnes - 1, 1});
  std::mt19937_64 rng(TestSeed());
  for (int i = 0; i < 100'000; ++i) {
    // Shifting by 0 to 63 varies the operands' bit lengths, so small values turn up as well. A
    // shift by 64 would be undefined.
    const std::uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    ASSERT_EQ(Mul64To128ByPieces(a, b), Mul64To128(a, b)) << "seed " << TestSeed();
  }
}

struct CarryCase {
  const char* name;
  Uint128 a;
  Uint128 b;
  Uint128 sum;
  // Taken modulo 2^128: {7, 1} - {7, 2} is -1, so both halves are all ones.
  Uint128 difference;
  bool less;
};

class Uint128CarryTest : public testing::TestWithParam<CarryCase> {};

TEST_P(Uint128CarryTest, AddsSubtractsAndCompares) {
  const CarryCase& c = GetParam();
  EXPECT_EQ(c.a + c.b, c.sum);
  EXPECT_EQ(c.a - c.b, c.difference);
  EXPECT_EQ(c.a < c.b, c.less);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Uint128CarryTest,
    testing::ValuesIn(std::vector<CarryCase>{
        {"NoCarry", {0, 5}, {0, 3}, {0, 8}, {0, 2}, false},
        {"CarryIntoHigh", {0, kAllOnes}, {0, 1}, {1, 0}, {0, kAllOnes - 1}, false},
        {"BorrowFromHigh", {1, 0}, {0, 1}, {1, 1}, {0, kAllOnes}, false},
        {"WrapsAround", {kAllOnes, kAllOnes}, {0, 1}, {0, 0}, {kAllOnes, kAllOnes - 1}, false},
        {"LowDecidesWhenHighEqual", {7, 1}, {7, 2}, {14, 3}, {kAllOnes, kAllOnes}, true},
        {"HighDecides", {1, 0}, {0, kAllOnes}, {1, kAllOnes}, {0, 1}, false},
    }),
    [](const testing::TestParamInfo<CarryCase>& info) { return std::string(info.param.name); });

TEST(Uint128Test, ShiftsAcrossTheHalves) {
  EXPECT_EQ(ShiftedToUint128(0x8000000000000001, 0), (Uint128{0, 0x8000000000000001}));
  EXPECT_EQ(ShiftedToUint128(0x8000000000000001, 1), (Uint128{1, 2}));
  EXPECT_EQ(ShiftedToUint128(0x8000000000000001, 64), (Uint128{0x8000000000000001, 0}));
  // The largest shift that keeps both bits of 3: they land in the top two bits of the high half,
  // 126 - 64 = 62 places up.
  EXPECT_EQ(ShiftedToUint128(3, 126), (Uint128{std::uint64_t{3} << 62, 0}));
}

}  // namespace
}  // namespace tallix::detail
