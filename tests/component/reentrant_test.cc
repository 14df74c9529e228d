// A handler that starts another calculation while one runs. On another
// instance that is a calculation of its own; on the same instance the inner
// call is refused with std::logic_error, as is one from another thread, and
// the outer calculation goes on intact. Either way both ways of calculating
// agree.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "component/tallix_core.h"
#include "tallix/tallix.h"

namespace tallix {
namespace {

constexpr char kBusy[] = "TTallix::Calculate: this instance is already calculating";

// Where the second Calculate comes from.
enum class Second { kAnotherInstance, kSameInstance, kAnotherThread };

struct Outcome {
  double value = 0;
  bool failed = false;
  double inner_value = 0;
  std::string expression;
  std::string refusal;  // what the second Calculate threw
};

Outcome CalculateWithNestedCalls(Second second, bool plain_path) {
  detail::SetPlainPathEnabled(plain_path);
  TTallix outer(nullptr);
  TTallix other(nullptr);
  TTallix& inner = second == Second::kAnotherInstance ? other : outer;
  Outcome out;
  const auto calculate_inner = [&] {
    try {
      inner.Expression = "(2+3)*4-(1+1)";
      inner.Calculate();
      out.inner_value = inner.Value().ToDouble();
    } catch (const std::logic_error& e) {
      out.refusal = e.what();
    }
  };
  outer.OnGetVariable = [&](std::string name, Real& value, bool& accepted) {
    if (name != "A") return;
    if (second == Second::kAnotherThread) {
      std::thread(calculate_inner).join();
    } else {
      calculate_inner();
    }
    value = RealFromDouble(7);
    accepted = true;
  };
  outer.Expression = "(A+1)*(2+A)-3";
  outer.Calculate();
  detail::SetPlainPathEnabled(true);
  out.value = outer.Value().ToDouble();
  out.failed = outer.ErrorFlag();
  out.expression = outer.Expression;
  return out;
}

class ReentrantTest : public ::testing::TestWithParam<Second> {};

TEST_P(ReentrantTest, TheOuterCalculationKeepsItsOwnText) {
  const Second second = GetParam();
  const Outcome plain = CalculateWithNestedCalls(second, true);
  const Outcome rewritten = CalculateWithNestedCalls(second, false);
  EXPECT_EQ(plain.value, (7 + 1) * (2 + 7) - 3);
  EXPECT_FALSE(plain.failed);
  if (second == Second::kAnotherInstance) {
    EXPECT_EQ(plain.inner_value, 18);
    EXPECT_EQ(plain.refusal, "");
  } else {
    EXPECT_EQ(plain.inner_value, 0);
    EXPECT_EQ(plain.refusal, kBusy);
  }
  EXPECT_EQ(plain.value, rewritten.value);
  EXPECT_EQ(plain.failed, rewritten.failed);
  EXPECT_EQ(plain.inner_value, rewritten.inner_value);
  EXPECT_EQ(plain.expression, rewritten.expression);
  EXPECT_EQ(plain.refusal, rewritten.refusal);
}

INSTANTIATE_TEST_SUITE_P(Instances, ReentrantTest,
                         ::testing::Values(Second::kAnotherInstance, Second::kSameInstance,
                                           Second::kAnotherThread),
                         [](const auto& info) {
                           switch (info.param) {
                             case Second::kAnotherInstance:
                               return "AnotherInstance";
                             case Second::kSameInstance:
                               return "SameInstance";
                             case Second::kAnotherThread:
                               return "AnotherThread";
                           }
                           return "";
                         });

// After a refused call the instance calculates as before.
TEST(BusyCheck, IsReleasedWhenCalculateEnds) {
  TTallix calc(nullptr);
  calc.OnGetVariable = [&](std::string, Real&, bool&) { calc.Calculate(); };
  calc.Expression = "B+1";
  EXPECT_THROW(calc.Calculate(), std::logic_error);  // the handler let it through
  calc.OnGetVariable = nullptr;
  calc.Expression = "2+3";
  calc.Calculate();
  EXPECT_EQ(calc.Value().ToDouble(), 5);
}

}  // namespace
}  // namespace tallix
