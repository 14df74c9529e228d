#include <gtest/gtest.h>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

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
  EXPECT_EQ(StoreReal(LoadReal(r)), r);
}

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

INSTANTIATE_TEST_SUITE_P(
    Rounding, StoreRoundingTest,
    testing::Values(RoundingCase{"HalfwayGoesUp", 1099511627777.0, 1099511627778.0},
                    RoundingCase{"NegativeHalfwayGoesDown", -1099511627777.0, -1099511627778.0},
                    RoundingCase{"BelowHalfwayGoesDown", 1099511627776.5, 1099511627776.0},
                    RoundingCase{"BelowSmallestIsZero", 0x1.fffffffffffffp-129, 0.0},
                    RoundingCase{"SmallestStays", 0x1p-128, 0x1p-128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreRealTest, OverflowsExactlyFromTwoToThe127MinusTwoToThe86) {
  const double largest = 0x1.fffffffffep126;  // 2^127 - 2^87
  EXPECT_EQ(RealFromDouble(0x1.fffffffffefffp126).ToDouble(), largest);
  EXPECT_EQ(RealFromDouble(largest).ToDouble(), largest);
  EXPECT_THROW(RealFromDouble(0x1.ffffffffffp126), EOverflow);
  EXPECT_THROW(RealFromDouble(0x1p127), EOverflow);
}

}  // namespace
}  // namespace tallix
