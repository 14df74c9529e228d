/*
 * Writes Reals as decimal text and parses them back, requiring the same value at precisions 20 and
 * 15 and a smaller one for the largest Real at 12. Extreme values and random patterns go through
 * one helper, whose failure message names the seed.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/random_reals.h"
#include "support/real_printing.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

using testing_support::ExtremeReals;
using testing_support::RandomRealPattern;
using testing_support::TestSeed;

constexpr int kRandomSamples = 1'000'000;

// Reports a Real whose text at `precision` does not read back to it; returns
// whether it did.
bool ReadsBack(Real r, int precision) {
  const Real expected = r.IsZero() ? Real{} : r;
  const std::string text = FormatNumber(r, precision, '.');
  // Neither start value can pass for success: code -1 fails the check even if the parser stores
  // nothing.
  Real back = RealFromDouble(42);
  int code = -1;
  ParseOperand(text, back, code);
  if (code == 0 && back == expected) return true;
  ADD_FAILURE() << "seed " << TestSeed() << ": " << testing::PrintToString(r) << " written at "
                << precision << " as \"" << text << "\" reads back as code " << code << ", "
                << testing::PrintToString(back);
  return false;
}

TEST(RoundTripTest, EveryRealReadsBackFromItsTextAtPrecisions20And15) {
  std::mt19937_64 rng(TestSeed());
  std::vector<Real> sample = ExtremeReals();
  for (int i = 0; i < kRandomSamples; ++i) sample.push_back(RandomRealPattern(rng));
  int failures = 0;
  for (const Real r : sample) {
    for (const int precision : {20, 15}) {
      // The count rises only on a failed read, and the tenth one leaves the test.
      if (!ReadsBack(r, precision) && ++failures >= 10) GTEST_FAIL() << "stopping after 10";
    }
  }
}

// Precision 12 is not enough to tell all Reals apart.
TEST(RoundTripTest, PrecisionTwelveLosesTheLargestReal) {
  // This is (2^40 - 1) * 2^87, about 1.70141183460314E38. Twelve digits round it down to
  // 1.70141183460, and the last zero is dropped.
  const Real largest = Real::FromBytes({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f});
  const std::string text = FormatNumber(largest, 12, '.');
  EXPECT_EQ(text, "1.7014118346E38");
  Real back;
  int code = -1;
  ParseOperand(text, back, code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(back, largest);
  EXPECT_LT(back.ToDouble(), largest.ToDouble());
}

}  // namespace
}  // namespace tallix
