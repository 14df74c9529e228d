// The order of the flat reduction, on a walk that records it: the levels
// from the starting one down, each one's operators left to right, and a
// level skipped only where the walk says it cannot hold an operator.
#include "component/rules/flat_order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "component/rules/operator_table.h"

namespace tallix::detail {
namespace {

// A flat text's operators alone; an operation removes its operator, and
// the walk writes what it did: " <level>:" for each level it began, then
// the operators it performed there with their places in the original text.
struct RecordingWalk {
  std::string ops;
  std::vector<std::size_t> place;  // each operator's place in the original
  bool visits_absent = false;
  std::size_t stop_after = static_cast<std::size_t>(-1);
  LevelSet levels;
  std::size_t at = 0;
  bool begun = false;
  std::string log;

  explicit RecordingWalk(std::string text) : ops(std::move(text)) {
    for (std::size_t k = 0; k < ops.size(); ++k) place.push_back(k);
    for (const char c : ops) levels.Add(static_cast<unsigned char>(c));
  }
  int StartingLevel() const { return levels.Starting(); }
  bool MayHold(int level) const { return visits_absent || levels.Has(level); }
  void BeginLevel() {
    at = 0;
    begun = true;
  }
  bool NextOperator(int level) {
    if (begun) log += ' ' + std::to_string(level) + ':';
    begun = false;
    while (at < ops.size() && OperatorLevel(static_cast<unsigned char>(ops[at])) != level) ++at;
    return at < ops.size();
  }
  bool Operate() {
    log += ops[at] + std::to_string(place[at]);
    ops.erase(at, 1);
    place.erase(place.begin() + static_cast<std::ptrdiff_t>(at));
    return --stop_after != 0;
  }
};

struct OrderRow {
  const char* name;
  const char* ops;
  bool visits_absent;
  std::size_t stop_after;
  const char* log;
  bool finished;
};

void PrintTo(const OrderRow& row, std::ostream* os) { *os << row.name; }

class FlatOrderTest : public ::testing::TestWithParam<OrderRow> {};

TEST_P(FlatOrderTest, WalksTheLevelsDownAndEachLeftToRight) {
  const OrderRow& row = GetParam();
  RecordingWalk walk(row.ops);
  walk.visits_absent = row.visits_absent;
  if (row.stop_after != 0) walk.stop_after = row.stop_after;
  EXPECT_EQ(WalkFlatOrder(walk), row.finished);
  EXPECT_EQ(walk.log, row.log);
}

INSTANTIATE_TEST_SUITE_P(Rows, FlatOrderTest,
                         ::testing::ValuesIn(std::vector<OrderRow>{
                             {"HighestFirst", "+*^-*", false, 0, " 4:^2 3:*1*4 2:+0-3", true},
                             // A walk that may gain operators scans every level below the
                             // starting one, present or not.
                             {"AbsentLevelsSkipped", "^+", false, 0, " 4:^0 2:+1", true},
                             {"AbsentLevelsVisited", "^+", true, 0, " 4:^0 3: 2:+1 1:", true},
                             {"StartsAtTheHighestPresent", "*<", true, 0, " 3:*0 2: 1:<1", true},
                             {"AStoppedOperationEndsIt", "*+*", false, 2, " 3:*0*2", false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FirstInFlatOrderTest, IsTheLeftmostOfTheHighestLevelHeld) {
  const std::string ops = "+*-*<";
  const auto first = [&](int level) {
    for (std::size_t k = 0; k < ops.size(); ++k) {
      if (OperatorLevel(static_cast<unsigned char>(ops[k])) == level) return k;
    }
    return std::string::npos;
  };
  EXPECT_EQ(FirstInFlatOrder(kHighestLevel, std::string::npos, first), 1u);
  EXPECT_EQ(FirstInFlatOrder(2, std::string::npos, first), 0u);
  EXPECT_EQ(FirstInFlatOrder(kLowestLevel, std::string::npos, first), 4u);
  EXPECT_EQ(
      FirstInFlatOrder(kHighestLevel, std::string::npos, [](int) { return std::string::npos; }),
      std::string::npos);
}

}  // namespace
}  // namespace tallix::detail
