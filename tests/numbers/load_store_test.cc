/*
 * Pins the six-byte layout of a Real and the conversions between it, double and the 80-bit
 * extended format. Tables drive values through RealFromDouble and StoreReal to check exact bytes,
 * rounding to 40 significant bits, underflow to zero and the bound from which EOverflow is raised.
 * LoadReal is then checked for each nonzero exponent byte and stored back, and the last test
 * covers the 48-bit word form.
 */
#include "component/numbers/load_store.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/real_printing.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

using Bytes = std::array<std::uint8_t, 6>;

struct LayoutCase {
  const char* name;
  double value;
  Bytes bytes;
};

class StoredLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(StoredLayoutTest, StoresTheDocumentedBytesAndLoadsThemBack) {
  const LayoutCase& c = GetParam();
  const Real r = RealFromDouble(c.value);
  EXPECT_EQ(r.Bytes(), c.bytes);
  EXPECT_EQ(r.ToDouble(), c.value);
  // Widening is exact, so storing the widened value again must not round or change a bit.
  EXPECT_EQ(StoreReal(LoadReal(r)), r);
}

// 100 is 1.5625 * 2^6: the exponent byte is 6 + 129 = 0x87, and the fraction .1001 fills the seven
// bits below the sign in byte 5, giving 0x48. For -2.5 = -1.25 * 2^1 those bits are 0x20, and the
// sign makes 0xa0.
INSTANTIATE_TEST_SUITE_P(Layouts, StoredLayoutTest,
                         testing::Values(LayoutCase{"One", 1, {0x81, 0, 0, 0, 0, 0}},
                                         LayoutCase{"Hundred", 100, {0x87, 0, 0, 0, 0, 0x48}},
                                         LayoutCase{"Half", 0.5, {0x80, 0, 0, 0, 0, 0}},
                                         LayoutCase{
                                             "MinusTwoAndAHalf", -2.5, {0x82, 0, 0, 0, 0, 0xa0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
  const char* name;
  double input;
  double stored;
};

class StoreRoundingTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(StoreRoundingTest, RoundsHalfAwayFromZeroOnFortyBits) {
  EXPECT_EQ(RealFromDouble(GetParam().input).ToDouble(), GetParam().stored);
}

// From 2^40 = 1099511627776 upwards neighbouring Reals are 2 apart, so 2^40 + 1 is an exact tie
// and goes to 2^40 + 2, while 2^40 + 0.5 falls back. At the bottom there is no rounding up: the
// largest double below 2^-128 becomes zero.
INSTANTIATE_TEST_SUITE_P(
    Rounding, StoreRoundingTest,
    testing::Values(RoundingCase{"HalfwayGoesUp", 1099511627777.0, 1099511627778.0},
                    RoundingCase{"NegativeHalfwayGoesDown", -1099511627777.0, -1099511627778.0},
                    RoundingCase{"BelowHalfwayGoesDown", 1099511627776.5, 1099511627776.0},
                    RoundingCase{"BelowSmallestIsZero", 0x1.fffffffffffffp-129, 0.0},
                    RoundingCase{"SmallestStays", 0x1p-128, 0x1p-128}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is the midpoint between the largest Real, 2^127 - 2^87, and 2^127. A tie rounds away
// from zero, so the midpoint itself already overflows, while the double just below it still stores
// as the largest Real.
TEST(StoreRealTest, OverflowsExactlyFromTwoToThe127MinusTwoToThe86) {
  const double largest = 0x1.fffffffffep126;  // 2^127 - 2^87
  EXPECT_EQ(RealFromDouble(0x1.fffffffffefffp126).ToDouble(), largest);
  EXPECT_EQ(RealFromDouble(largest).ToDouble(), largest);
  EXPECT_THROW(RealFromDouble(0x1.ffffffffffp126), EOverflow);
  EXPECT_THROW(RealFromDouble(0x1p127), EOverflow);
}

// With the significand 0x8000000000000000, an exponent field of kBias + n stands for 2^n.
constexpr int kBias = kExtF80Bias;

struct ExtendedStoreCase {
  const char* name;
  ExtF80 x;
  Bytes bytes;
};

class StoreExtendedTest : public testing::TestWithParam<ExtendedStoreCase> {};

// Of the 64 significand bits the upper 40 are kept, so 0x800000 is the highest dropped bit. Alone
// it adds one unit, seen as 0x01 in byte 1; on a significand of all ones the carry clears the
// fraction and raises the exponent byte from 0x81 to 0x82.
TEST_P(StoreExtendedTest, Stores) {
  EXPECT_EQ(StoreReal(GetParam().x), Real::FromBytes(GetParam().bytes));
}

// Values that only the extended format can hold: the 41st bit decides alone,
// the bits after it are ignored, and everything below 2^-128 vanishes.
INSTANTIATE_TEST_SUITE_P(
    Extended, StoreExtendedTest,
    testing::ValuesIn(std::vector<ExtendedStoreCase>{
        {"JustBelowTheOverflowBound",
         PackExtF80(false, kBias + 126, 0xFFFFFFFFFF7FFFFF),
         {0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"FortyFirstBitAloneRoundsUp",
         PackExtF80(false, kBias, 0x8000000000800000),
         {0x81, 0x01, 0, 0, 0, 0}},
        {"BitsAfterTheFortyFirstIgnored",
         PackExtF80(true, kBias, 0x80000000007FFFFF),
         {0x81, 0, 0, 0, 0, 0x80}},
        {"CarryIntoTheExponent",
         PackExtF80(false, kBias, 0xFFFFFFFFFF800000),
         {0x82, 0, 0, 0, 0, 0}},
        {"SmallestReal", PackExtF80(false, kBias - 128, 0x8000000000000000), {0x01, 0, 0, 0, 0, 0}},
        {"JustBelowSmallestNotRoundedUp",
         PackExtF80(false, kBias - 129, 0xFFFFFFFFFFFFFFFF),
         {0, 0, 0, 0, 0, 0}},
        {"NegativeZeroHasNoSign", PackExtF80(true, 0, 0), {0, 0, 0, 0, 0, 0}},
        {"DenormalIsZero", PackExtF80(true, 0, 1), {0, 0, 0, 0, 0, 0}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

struct OverflowCase {
  const char* name;
  ExtF80 x;
};

class StoreOverflowTest : public testing::TestWithParam<OverflowCase> {};

TEST_P(StoreOverflowTest, RaisesEOverflow) {
  try {
    StoreReal(GetParam().x);
    // Reached only when StoreReal returned normally; the hex text names the value that was let
    // through.
    FAIL() << "no EOverflow for " << ExtF80Hex(GetParam().x);
  } catch (const EOverflow& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
    EXPECT_STREQ(e.ClassName(), "EOverflow");
  }
}

// The significand that merely carried into the exponent at kBias has no larger exponent to move to
// at kBias + 126. Infinity and NaN raise the same exception, as a Real has no form for either.
INSTANTIATE_TEST_SUITE_P(Extended, StoreOverflowTest,
                         testing::ValuesIn(std::vector<OverflowCase>{
                             {"OverflowBound", PackExtF80(false, kBias + 126, 0xFFFFFFFFFF800000)},
                             {"NegativeOverflowBound",
                              PackExtF80(true, kBias + 126, 0xFFFFFFFFFF800000)},
                             {"TwoToThe127", PackExtF80(false, kBias + 127, 0x8000000000000000)},
                             {"Infinity", PackExtF80(false, kExtF80MaxExp, 0x8000000000000000)},
                             {"NaN", PackExtF80(true, kExtF80MaxExp, 0xC000000000000000)},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRealTest, WidensEveryExponentExactlyAndZeroAsPositiveZero) {
  for (int e = 1; e <= 255; ++e) {
    const Real r = Real::FromBytes({static_cast<std::uint8_t>(e), 0x12, 0x34, 0x56, 0x78, 0x9a});
    const ExtF80 x = LoadReal(r);
    EXPECT_EQ(ExtF80Exp(x), e - 129 + kBias);
    EXPECT_TRUE(ExtF80Sign(x));
    // Byte 5 is 0x9a, sign bit plus 0x1a, so the 39 fraction bits are 0x1a78563412. Shifted by 24
    // they end just below the explicit leading one at bit 63.
    EXPECT_EQ(x.signif, 0x8000000000000000 | std::uint64_t{0x1a78563412} << 24);
    EXPECT_EQ(StoreReal(x), r);
  }
  // Exponent byte 0 means zero whatever the other bytes hold, and the sign bit in 0x85 is dropped.
  // The hex texts are compared so that a minus zero would show.
  EXPECT_EQ(ExtF80Hex(LoadReal(Real::FromBytes({0, 1, 2, 3, 4, 0x85}))), ExtF80Hex(ExtF80{}));
}

// The word form that LoadReal and StoreReal work on: byte 0 lowest, both at
// run time and in a constant expression, and every byte kept both ways.
TEST(RealWordTest, HoldsByteZeroLowestAndKeepsEveryByte) {
  constexpr Real kHundred = Real::FromBytes({0x87, 0, 0, 0, 0, 0x48});
  static_assert(kHundred.Word() == 0x480000000087);
  static_assert(Real::FromWord(0xFFFF480000000087) == kHundred);  // the top 16 bits ignored
  // Six different bytes, so that any two swapped bytes change the word.
  const Real pattern = Real::FromBytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});
  EXPECT_EQ(pattern.Word(), 0xAB8967452301u);
  EXPECT_EQ(Real::FromWord(0xFFFFAB8967452301), pattern);
  EXPECT_EQ(Real::FromWord(pattern.Word()).Bytes(), pattern.Bytes());
}

}  // namespace
}  // namespace tallix
