// Texts of any length are calculated whole, and deep nesting uses no machine
// stack: these would crash or come out wrong with a length limit or a
// recursive descent.
#include <gtest/gtest.h>

#include <string>

#include "tallix/tallix.h"

namespace tallix {
namespace {

double Calculated(const std::string& expression) {
  TTallix calc(nullptr);
  calc.Expression = expression;
  calc.Calculate();
  EXPECT_FALSE(calc.ErrorFlag()) << expression.substr(0, 40);
  return calc.Value().ToDouble();
}

TEST(LongTextTest, MegabyteSumCountsEveryTerm) {
  std::string sum = "1";
  for (int i = 1; i < 500000; ++i) sum += "+1";
  EXPECT_EQ(Calculated(sum), 500000.0);
}

TEST(LongTextTest, ManyOperationsWithoutALeftOperand) {
  // Each '*2' has no left operand and comes to 0.
  std::string chain = "(5";
  for (int i = 0; i < 100000; ++i) chain += "+*2";
  EXPECT_EQ(Calculated(chain + ")"), 5.0);
}

TEST(LongTextTest, EveryGroupAroundAFailedOneIsStillReduced) {
  // Each group keeps the inside of the one it holds and asks for its own B
  // again: 100,000 asks and reports over a text of 400,000 units.
  const int depth = 100000;
  std::string nested;
  for (int i = 0; i < depth; ++i) nested += "(B+";
  nested += "1" + std::string(depth, ')');
  TTallix calc(nullptr);
  int asks = 0;
  int errors = 0;
  calc.OnGetVariable = [&](const std::string& name, Real&, bool&) {
    if (name == "B") ++asks;
  };
  calc.OnError = [&](int number, std::string) { errors += number == kErrorUnrecognizedVariable; };
  calc.Expression = nested;
  calc.Calculate();
  EXPECT_EQ(asks, depth);
  EXPECT_EQ(errors, depth);
  EXPECT_TRUE(calc.ErrorFlag());
}

TEST(LongTextTest, HundredThousandNestedGroups) {
  const int depth = 100000;
  EXPECT_EQ(Calculated(std::string(depth, '(') + "2*3" + std::string(depth, ')')), 6.0);
  // Every level multiplies by the implicit "*" of "2(".
  std::string powers;
  for (int i = 0; i < 30; ++i) powers += "2(";
  powers += "1" + std::string(30, ')');
  EXPECT_EQ(Calculated(powers), 1073741824.0);
}

}  // namespace
}  // namespace tallix
