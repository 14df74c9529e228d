// Calculate with a bound on its work (MaxWork): each name asked and each
// error text reported counts its characters plus one, each operation and
// each group one. Past the bound the calculation stops with error 7 and
// nothing else is shown; without a bound nothing changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tallix/regional_settings.h"
#include "tests/component/calculate_table.h"
#include "tests/support/hostile_texts.h"

namespace tallix::testing {
namespace {

Host Limited(std::uint64_t max_work, Host host = StandardHost()) {
  host.max_work = max_work;
  return host;
}

const char kStopped[] = "error 7 Work limit exceeded [flagged]";

const std::vector<Row> kWorkLimitRows = {
    Row{"OneOperationFitsALimitOfOne", "2+3", "5"}.WithHost(Limited(1)),
    Row{"TheSecondOperationIsPastIt", "2+3*4", "0", {kStopped}, true}.WithHost(Limited(1)),
    Row{"ExpressionKeepsItsCleanedText", "2 + 3 * 4", "0", {kStopped}, true}.WithHost(Limited(1)),
    Row{"ExactlyAtTheLimit", "2+3*4", "14"}.WithHost(Limited(2)),
    // 'A' costs 2: the host is not asked once that would pass the limit.
    Row{"NameNotAskedPastTheLimit", "A*2", "0", {kStopped}, true}.WithHost(Limited(1)),
    Row{"NameAskedThenTheOperationIsPastIt", "A*2", "0", {"get A ok", kStopped}, true}.WithHost(
        Limited(2)),
    Row{"NameAndOperationFit", "A*2", "200", {"get A ok"}}.WithHost(Limited(3)),
    Row{"LoneNameCountsToo", "A", "0", {kStopped}, true}.WithHost(Limited(1)),
    // Without a handler no name is handed over, so none is counted.
    Row{"NoHandlerNoNameCounted", "B*2", "0", {"error 3 Unrecognized Variable B"}, true}.WithHost(
        Limited(24, HostWithoutHandler())),
    Row{"EachGroupCountsOne", "((1))", "0", {kStopped}, true}.WithHost(Limited(1)),
    Row{"TwoGroupsFitTwo", "((1))", "1"}.WithHost(Limited(2)),
    Row{"EmptyGroupCounts", "()+()", "0", {kStopped}, true}.WithHost(Limited(1)),
    // "Divide by Zero" costs 15: with the operation 16.
    Row{"ErrorTextPastTheLimit", "1/0", "0", {kStopped}, true}.WithHost(Limited(15)),
    Row{"ErrorTextFits", "1/0", "0", {"error 1 Divide by Zero [flagged]"}, true}.WithHost(
        Limited(16)),
    Row{"UnbalancedReportCounts", "(1+2", "0", {kStopped}, true}.WithHost(Limited(22)),
    Row{"UnbalancedReportFits", "(1+2", "0", {"error 2 Unbalanced parentheses"}, true}.WithHost(
        Limited(23)),
    // Group 1, the division 2, its report 17, group 18, then 'B' would be 20.
    Row{"StopsAmongTheGroupsAfterAnError",
        "(1/0)+(B+1)",
        "0",
        {"error 1 Divide by Zero [flagged]", kStopped},
        true}
        .WithHost(Limited(19)),
    Row{"TheBoundIsPerCalculation", "2+3*4", "14"}.WithHost(Limited(2)).Before({"2+3*4", "1+1"}),
    Row{"ALaterCalculationKeepsTheLastReport", "5", "5"}
        .WithHost(Limited(1))
        .Before({"1+2+3"})
        .LastError(7, "Work limit exceeded"),
    Row{"NoBoundByDefault", "2+3*4-5/5", "13"},
};

INSTANTIATE_TEST_SUITE_P(WorkLimit, CalculateTableTest, BothImplementations(kWorkLimitRows),
                         RowName);

// What a host that refuses every name is shown, in characters, and the last
// event it saw.
struct Shown {
  std::uint64_t characters = 0;
  std::string last_event;
};

Shown ShownTo(const Outcome& outcome) {
  Shown shown;
  for (const std::string& event : outcome.events) {
    if (event.rfind("get ", 0) == 0) shown.characters += event.size();
    if (event.rfind("error ", 0) == 0) shown.characters += event.size();
  }
  if (!outcome.events.empty()) shown.last_event = outcome.events.back();
  return shown;
}

TEST(WorkLimitTest, BoundsWhatTheHostIsShownWhereNamesGrowWithDepth) {
  SetRegionalSettings(RegionalSettings{'.', ','});
  const std::string text = testing_support::NamesGrowingWithDepth(3000);
  Host host{.variables = {}};
  const Shown unbounded = ShownTo(RunTallix(text, host));
  ASSERT_GT(unbounded.characters, 4'000'000u) << "the case no longer grows with depth";

  host.max_work = 100'000;
  const Outcome bounded = RunTallix(text, host);
  const Shown shown = ShownTo(bounded);
  EXPECT_EQ(shown.last_event, kStopped);
  // Each event's notation adds a few characters to what the bound counts.
  EXPECT_LE(shown.characters, 2 * host.max_work);
  EXPECT_GT(shown.characters, host.max_work / 2);
  EXPECT_EQ(RunReference(text, host), bounded);
}

}  // namespace
}  // namespace tallix::testing
