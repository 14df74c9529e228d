// The optional observer sees the whole text after every rewrite: one table,
// run on the component (calculating plain texts on their values, and
// rewriting every text) and on the step-by-step reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tallix/evaluate.h"
#include "tests/component/recording_host.h"

namespace tallix::testing {
namespace {

struct StepsCase {
  const char* name;
  const char* expression;
  std::vector<std::string> steps;
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name << " '" << c.expression << "'"; }

enum class StepsImpl { kTallix, kRewritten, kReference };

class StepsTest : public ::testing::TestWithParam<std::tuple<StepsCase, StepsImpl>> {};

TEST_P(StepsTest, ShowsEachRewriteOfTheWholeText) {
  const auto& [row, impl] = GetParam();
  const Outcome o =
      impl == StepsImpl::kReference
          ? RunReference(row.expression, StandardHost(), {}, true)
          : RunTallix(row.expression, StandardHost(), {},
                      {.observe_steps = true, .rewrite_only = impl == StepsImpl::kRewritten});
  EXPECT_EQ(o.steps, row.steps);
}

const std::vector<StepsCase> kStepsCases = {
    {"GroupThenLevels", "2*(3+4)^2", {"2*7^2", "2*49", "98"}},
    {"NumberAlone", "5", {}},
    {"ImplicitMultiplicationFirst", "2(3)", {"2*(3)", "2*3", "6"}},
    {"SignsFoldBeforeGroups", "1--2", {"1+2", "3"}},
    // Inside a group the text around it shows too; the group's last rewrite
    // shows as its replacement.
    {"InsideAGroup", "2*(3+4*5)", {"2*(3+20)", "2*23", "46"}},
    {"NestedGroups", "((1+2)*3)", {"(3*3)", "9"}},
    // A value's own sign shows as '-'.
    {"OwnSignOfAValue", "1+(-2)^2", {"1+-2^2", "1+4", "5"}},
    {"NameResolvedInItsOperation", "A*2", {"200"}},
    {"LoneNameAskedWithoutARewrite", "A", {}},
    {"FactorialAtOnce", "3!+1", {"6+1", "7"}},
    // A group's value keeps its sign as its own: no pair to fold.
    {"OwnSignIsNoPair", "2-(-3)", {"2--3", "5"}},
    {"SignsFoldBeforeTheGroups", "2-(3)--1", {"2-(3)+1", "2-3+1", "-1+1", "0"}},
    {"EmptyGroup", "2+()", {"2+0", "2"}},
    {"TrailingPointDropped", "2+3.", {"5"}},
    // After an error the groups around the failed one lose their
    // parentheses, keeping their insides.
    {"GroupsAroundAFailedOne", "((1/0)+2)*3", {"(1/0+2)*3", "1/0+2*3"}},
    {"ComparisonSign", "1<-2+3", {"1<1", "0"}},
};

std::string StepsName(const ::testing::TestParamInfo<std::tuple<StepsCase, StepsImpl>>& info) {
  static const char* const kImpls[] = {"Tallix", "Rewritten", "Reference"};
  return std::string(std::get<0>(info.param).name) + "_" +
         kImpls[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Expressions, StepsTest,
                         ::testing::Combine(::testing::ValuesIn(kStepsCases),
                                            ::testing::Values(StepsImpl::kTallix,
                                                              StepsImpl::kRewritten,
                                                              StepsImpl::kReference)),
                         StepsName);

// Each step counts its characters plus one toward the work bound, after the
// operation that made it: for "1+2+3+4" 1, 6, 1, 4, 1 and 3, 16 in all.
struct StepsWorkCase {
  const char* name;
  std::uint64_t max_work;
  std::vector<std::string> steps;
  bool stopped;
};

class StepsWorkTest : public ::testing::TestWithParam<StepsWorkCase> {};

TEST_P(StepsWorkTest, StepsCountTowardTheBound) {
  const StepsWorkCase& row = GetParam();
  const Result r = Evaluate("1+2+3+4", {}, {.max_work = row.max_work, .steps = true});
  EXPECT_EQ(r.steps, row.steps);
  const std::vector<Report> stop = {{7, "Work limit exceeded"}};
  EXPECT_EQ(r.reports, row.stopped ? stop : std::vector<Report>{});
  EXPECT_EQ(r.text, row.stopped ? "0" : "10");
}

INSTANTIATE_TEST_SUITE_P(Bounds, StepsWorkTest,
                         ::testing::ValuesIn(std::vector<StepsWorkCase>{
                             {"AllFit", 16, {"3+3+4", "6+4", "10"}, false},
                             {"LastStepDoesNotFit", 15, {"3+3+4", "6+4"}, true},
                             {"LastOperationDoesNotFit", 12, {"3+3+4", "6+4"}, true},
                             {"FirstStepDoesNotFit", 6, {}, true},
                             {"NoBound", 0, {"3+3+4", "6+4", "10"}, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps of a long sum shrink by two characters each, so that all of
// them together grow with the square of its length (400 MB for 40 KB): the
// bound holds what is kept.
TEST(StepsWorkTest, StepsOfALongSumStayWithinTheBound) {
  std::string sum;
  for (int i = 0; i < 20'000; ++i) sum += "1+";
  sum += "1";
  const Result r = Evaluate(sum, {}, {.max_work = 1'000'000, .steps = true});
  std::size_t kept = 0;
  for (const std::string& step : r.steps) kept += step.size() + 1;
  EXPECT_LE(kept, 1'000'000u);
  EXPECT_EQ(r.reports, (std::vector<Report>{{7, "Work limit exceeded"}}));
}

}  // namespace
}  // namespace tallix::testing
