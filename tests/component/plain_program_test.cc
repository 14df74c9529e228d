// What the compiler keeps of a text's numbers: each constant an instruction
// reads, once, in order of first appearance; none that only a folded
// operation read.
#include "component/plain/plain_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallix::detail {
namespace {

std::string Sum(const char* unit, int times, const char* last) {
  std::string text;
  for (int i = 1; i <= times; ++i) text += unit + std::to_string(i) + '+';
  return text + last;
}

std::vector<double> OneTo(int n) {
  std::vector<double> values;
  for (int i = 1; i <= n; ++i) values.push_back(i);
  return values;
}

struct ConstantsCase {
  const char* name;
  std::string text;
  std::vector<double> constants;
};

class PlainConstantsTest : public testing::TestWithParam<ConstantsCase> {};

TEST_P(PlainConstantsTest, EachConstantOnce) {
  PlainProgram program;
  ASSERT_TRUE(CompilePlain(GetParam().text, program));
  EXPECT_EQ(program.constants, GetParam().constants);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainConstantsTest,
    testing::ValuesIn(std::vector<ConstantsCase>{
        {"EqualNumbers", "2*A+2*B-A*2", {2}},
        // -7 is read as the operand it is, apart from 7.
        {"NegatedOperand", "A*7-B*-7", {7, -7}},
        {"ManyNumbers", Sum("A*", 400, "A*1"), OneTo(400)},
        // The 3 that (1+2) folds to is the number 3's constant.
        {"EqualFoldedValue", Sum("A*", 300, "(1+2)*A+3*B"), OneTo(300)},
        // Past the few kept whatever they are, the numbers only a fold read are dropped.
        {"ManyFolded", Sum("", 400, "A"), {80200}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallix::detail
