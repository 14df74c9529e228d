// The optional observer sees the whole text after every rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tallix/tallix.h"

namespace tallix {
namespace {

struct StepsCase {
  const char* expression;
  std::vector<std::string> steps;
};

class StepsTest : public testing::TestWithParam<StepsCase> {};

TEST_P(StepsTest, ShowsEachRewriteOfTheWholeText) {
  TTallix calc(nullptr);
  calc.OnGetVariable = [](std::string name, Real& value, bool& accepted) {
    if (name == "A") {
      value = RealFromDouble(100);
      accepted = true;
    }
  };
  std::vector<std::string> seen;
  calc.OnStep = [&seen](const std::string& text) { seen.push_back(text); };
  calc.Expression = GetParam().expression;
  calc.Calculate();
  EXPECT_EQ(seen, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Expressions, StepsTest,
                         testing::ValuesIn(std::vector<StepsCase>{
                             {"2*(3+4)^2", {"2*7^2", "2*49", "98"}},
                             {"5", {}},
                             {"2(3)", {"2*(3)", "2*3", "6"}},
                             {"1--2", {"1+2", "3"}},
                             {"2*(3+4*5)", {"2*(3+20)", "2*23", "46"}},
                             // A value's own sign shows as '-'.
                             {"1+(-2)^2", {"1+-2^2", "1+4", "5"}},
                             {"A*2", {"200"}},
                             {"3!+1", {"6+1", "7"}}}),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

}  // namespace
}  // namespace tallix
