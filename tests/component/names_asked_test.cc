// WhyNeverAsked: a name it calls reachable is asked for by some text (the
// row's), one it refuses is refused for the row's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/descriptions.h"
#include "tallix/evaluate.h"

namespace tallix {
namespace {

struct NameCase {
  const char* name;
  std::string variable;
  char thousands;
  std::string asks_it;  // a text that asks for it; empty when none can
  std::string why;      // WhyNeverAsked's reason; empty when some text asks for it
};

class WhyNeverAskedTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(WhyNeverAskedTest, ReachableExactlyWhenSomeTextAsksForIt) {
  const NameCase& c = GetParam();
  const std::optional<std::string> why = WhyNeverAsked(c.variable, c.thousands);
  EXPECT_EQ(why.value_or(""), c.why);
  if (c.asks_it.empty()) return;
  std::vector<std::string> asked;
  Evaluate(c.asks_it, Variables([&](std::string_view name) -> std::optional<double> {
             asked.emplace_back(name);
             return std::nullopt;
           }),
           {.thousands_separator = c.thousands});
  EXPECT_NE(std::find(asked.begin(), asked.end(), c.variable), asked.end());
}

INSTANTIATE_TEST_SUITE_P(
    Names, WhyNeverAskedTest,
    ::testing::ValuesIn(std::vector<NameCase>{
        {"Letter", "A", ',', "A*2", ""},
        {"Minus", "-", ',', "-", ""},
        {"OperatorsFromAGroup", "A-A", ',', "A(-A)", ""},
        {"SignedNumber", "-1", ',', "+(+)-1", ""},
        {"Empty", "", ',', "", "it is empty"},
        {"Blank", "A B", ',', "", "it holds a blank, and blanks are removed from every expression"},
        {"Thousands", "A,B", ',', "",
         "it holds the thousands separator ',', which is removed from every expression"},
        {"Parenthesis", "A(", ',', "",
         "it holds a parenthesis, and groups are calculated before any name is asked for"},
        {"Number", "12", ',', "", "it reads as a number, which an expression uses as itself"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallix
