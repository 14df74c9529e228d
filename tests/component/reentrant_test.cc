// A handler that starts another calculation while one runs. On another
// instance that is a calculation of its own; on the same instance (which a
// host must not do) the outer calculation still works on its own text and
// buffers. Either way both ways of calculating agree.
#include <gtest/gtest.h>

#include <string>

#include "component/tallix_core.h"
#include "tallix/tallix.h"

namespace tallix {
namespace {

struct Outcome {
  double value = 0;
  bool failed = false;
  double inner_value = 0;
  std::string expression;
};

Outcome CalculateWithNestedCalls(bool same_instance, bool plain_path) {
  detail::SetPlainPathEnabled(plain_path);
  TTallix outer(nullptr);
  TTallix other(nullptr);
  TTallix& inner = same_instance ? outer : other;
  double inner_value = 0;
  outer.OnGetVariable = [&](std::string name, Real& value, bool& accepted) {
    if (name != "A") return;
    inner.Expression = "(2+3)*4-(1+1)";
    inner.Calculate();
    inner_value = inner.Value().ToDouble();
    value = RealFromDouble(7);
    accepted = true;
  };
  outer.Expression = "(A+1)*(2+A)-3";
  outer.Calculate();
  detail::SetPlainPathEnabled(true);
  return {outer.Value().ToDouble(), outer.ErrorFlag(), inner_value, outer.Expression};
}

class ReentrantTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReentrantTest, TheOuterCalculationKeepsItsOwnText) {
  const bool same_instance = GetParam();
  const Outcome plain = CalculateWithNestedCalls(same_instance, true);
  const Outcome rewritten = CalculateWithNestedCalls(same_instance, false);
  EXPECT_EQ(plain.value, (7 + 1) * (2 + 7) - 3);
  EXPECT_FALSE(plain.failed);
  EXPECT_EQ(plain.inner_value, 18);
  EXPECT_EQ(plain.value, rewritten.value);
  EXPECT_EQ(plain.failed, rewritten.failed);
  EXPECT_EQ(plain.inner_value, rewritten.inner_value);
  EXPECT_EQ(plain.expression, rewritten.expression);
}

INSTANTIATE_TEST_SUITE_P(Instances, ReentrantTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Same" : "Another"; });

}  // namespace
}  // namespace tallix
