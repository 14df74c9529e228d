// The counts and the text behind the group pass once a group keeps its
// inside; Calculate's tables and the generated comparison check them through
// Calculate, these where a fault would hide.
#include "component/frozen_text.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tallix::detail {
namespace {

TEST(PositionCountsTest, AgreesWithPlainCountsWhileGrowing) {
  std::mt19937 rng(3);
  PositionCounts counts(1);
  std::vector<int> plain;
  for (int step = 0; step < 3000; ++step) {
    if (plain.empty() || rng() % 3 == 0) {
      plain.push_back(0);
      counts.Grow(plain.size());
    }
    const std::size_t at = rng() % plain.size();
    const int delta = plain[at] > 0 && rng() % 2 ? -1 : 1;
    plain[at] += delta;
    counts.Add(at, delta);
    const std::size_t probe = rng() % (plain.size() + 1);
    std::size_t before = 0;
    for (std::size_t i = 0; i < probe; ++i) before += static_cast<std::size_t>(plain[i]);
    ASSERT_EQ(counts.Before(probe), before) << "step " << step;
    std::size_t first = PositionCounts::kNone;
    for (std::size_t i = probe; i < plain.size(); ++i) {
      if (plain[i] > 0) {
        first = i;
        break;
      }
    }
    ASSERT_EQ(counts.FirstFrom(probe), first) << "step " << step;
  }
}

Text Units(const char* text) {
  Text units;
  for (const char* c = text; *c != '\0'; ++c) units.push_back(*c == '~' ? kOwnMinus : Unit(*c));
  return units;
}

TEST(FrozenTextTest, ReadsTheInsideOfAGroupAsTheGroupAloneWouldMarkIt) {
  // In the whole text 'x1E-5+B' the '-' is an operator ('x1' is no
  // mantissa); in the group's inside '1E-5+B' it is an exponent sign.
  FrozenText text(Units("x("), 1);
  const std::size_t start = 1;
  for (const Unit u : Units("1E-5+B")) text.Append(u);
  const FrozenText::FirstOperation first = text.Analyse(start);
  ASSERT_TRUE(first.pending);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.op, '+');
  EXPECT_EQ(first.left, (Text{'1', 'E', kExpMinus, '5'}));
  EXPECT_EQ(first.right, Units("B"));
}

TEST(FrozenTextTest, TheScanPassesOverTheFirstUnitOfTheInside) {
  FrozenText text(Units("A("), 1);
  for (const Unit u : Units("-5+1")) text.Append(u);
  const FrozenText::FirstOperation first = text.Analyse(1);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.op, '+');
  EXPECT_EQ(first.left, Units("-5"));
}

TEST(FrozenTextTest, CombinesLeadingSignsAndReplacesAnInside) {
  FrozenText text(Units("2*(("), 1);
  for (const Unit u : Units("-~B")) text.Append(u);
  text.CombineLeadingSignsFrom(3);
  EXPECT_EQ(text.Live(), Units("2*B"));
  text.EraseFrom(2);
  for (const Unit u : Units("9.5E-6")) text.Append(u);
  EXPECT_EQ(text.Live(), Units("2*9.5E-6"));
  EXPECT_FALSE(text.Analyse(2).pending);  // a number: nothing to calculate
}

}  // namespace
}  // namespace tallix::detail
