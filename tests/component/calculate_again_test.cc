// Calculate again on one instance: what changes how a text reads, or what a
// call may see, between two calls with the kept program of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/tallix_core.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"

namespace tallix {
namespace {

class CalculateAgainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRegionalSettings({'.', ','});
    calc_.OnGetVariable = [this](std::string name, Real& value, bool& accepted) {
      asked_.push_back(name);
      accepted = name == "A";
      if (accepted) value = RealFromDouble(a_);
    };
    calc_.OnError = [this](int number, std::string) { errors_.push_back(number); };
  }
  void TearDown() override { SetRegionalSettings(saved_); }

  double Calculate(const std::string* text = nullptr) {
    if (text != nullptr) calc_.Expression = *text;
    calc_.Calculate();
    return calc_.Value().ToDouble();
  }

  TTallix calc_{nullptr};
  double a_ = 100;
  std::vector<std::string> asked_;
  std::vector<int> errors_;

 private:
  RegionalSettings saved_ = CurrentRegionalSettings();
};

TEST_F(CalculateAgainTest, AnotherThousandsSeparatorReadsTheTextAgain) {
  const std::string text = "1,5+A";
  EXPECT_EQ(Calculate(&text), 115);
  SetRegionalSettings({',', '.'});
  calc_.Expression = text;
  EXPECT_EQ(Calculate(), 0);  // "1,5" is no number now
  EXPECT_EQ(errors_, std::vector<int>{kErrorUnrecognizedVariable});
  SetRegionalSettings({'.', ','});
  calc_.Expression = text;
  EXPECT_EQ(Calculate(), 115);
}

TEST_F(CalculateAgainTest, ExpressionChangedInPlaceIsCompiledAgain) {
  const std::string text = "A*2+1";
  EXPECT_EQ(Calculate(&text), 201);
  calc_.Expression[2] = '3';  // same length, same storage
  EXPECT_EQ(Calculate(), 301);
}

TEST_F(CalculateAgainTest, TextAsLongAsTheLastWithItsTrailingPointIsCompiledAgain) {
  // The kept key is the program's text and the '.' it dropped.
  const std::string pointed = "A*2+1.";
  const std::string other = "A*2+15";
  EXPECT_EQ(Calculate(&pointed), 201);
  EXPECT_EQ(Calculate(&other), 215);
  EXPECT_EQ(Calculate(&pointed), 201);
}

TEST_F(CalculateAgainTest, TextWithBlanksIsStrippedEveryTime) {
  const std::string text = "A * 2 + 1";
  EXPECT_EQ(Calculate(&text), 201);
  EXPECT_EQ(calc_.Expression, "A*2+1");
  a_ = 7;
  EXPECT_EQ(Calculate(&text), 15);
  EXPECT_EQ(calc_.Expression, "A*2+1");
  EXPECT_EQ(Calculate(), 15);  // left as the call before left it
}

TEST_F(CalculateAgainTest, EachCallAsksAgainAndStartsWithoutAnError) {
  const std::string text = "(2/A)*A";
  a_ = 0;
  EXPECT_EQ(Calculate(&text), 0);
  EXPECT_TRUE(calc_.ErrorFlag());
  EXPECT_EQ(errors_, std::vector<int>{1});
  a_ = 4;
  EXPECT_EQ(Calculate(), 2);
  EXPECT_FALSE(calc_.ErrorFlag());
  EXPECT_EQ(calc_.ErrorNumber(), 1);  // a successful call keeps the last report
  EXPECT_EQ(asked_, (std::vector<std::string>{"A", "A", "A"}));  // the failed group asks once
}

TEST_F(CalculateAgainTest, MaxWorkSetBetweenCallsBindsTheNext) {
  const std::string text = "A+A+A+A";
  EXPECT_EQ(Calculate(&text), 400);
  calc_.MaxWork = 5;
  EXPECT_EQ(Calculate(), 0);
  EXPECT_EQ(errors_, std::vector<int>{7});
  calc_.MaxWork = 0;
  EXPECT_EQ(Calculate(), 400);
}

TEST_F(CalculateAgainTest, ObserverAttachedLaterSeesEveryStep) {
  const std::string text = "2*(3+A)^2";
  EXPECT_EQ(Calculate(&text), 2 * 103 * 103);
  std::vector<std::string> steps;
  calc_.OnStep = [&steps](const std::string& step) { steps.push_back(step); };
  EXPECT_EQ(Calculate(), 2 * 103 * 103);
  EXPECT_EQ(steps, (std::vector<std::string>{"2*103^2", "2*10609", "21218"}));
  calc_.OnStep = nullptr;
  a_ = 1;
  EXPECT_EQ(Calculate(), 32);
}

// A handler that bounds the work on its first ask, after every count the
// calculation made so far: the run of a kept program stops at the step the
// rewriting stops at, with the same events before it, for every bound.
struct BoundSetByHandler {
  const char* text;
  std::size_t steps;  // the bounds tried: 1 to this
};

class BoundSetByHandlerTest : public ::testing::TestWithParam<BoundSetByHandler> {
 protected:
  // The asks, reports and value of one calculation of `text` whose handler
  // sets MaxWork to `bound` on its first ask; the program kept from a call
  // before, or the text rewritten.
  // With `hook`, the handler sets a message hook instead, on its first ask
  // (the bound is set before the call).
  static std::vector<std::string> Events(const char* text, std::uint64_t bound, bool kept,
                                         bool hook = false) {
    TTallix calc(nullptr);
    std::vector<std::string> events;
    bool first = true;
    calc.OnGetVariable = [&](std::string name, Real& value, bool& accepted) {
      events.push_back("get " + name);
      if (first && hook) {
        SetProcessMessagesHook([&events] { events.push_back("messages"); });
      } else if (first) {
        calc.MaxWork = bound;
      }
      first = false;
      accepted = name == "A";
      if (accepted) value = RealFromDouble(3);
    };
    calc.OnError = [&](int number, std::string) { events.push_back(std::to_string(number)); };
    calc.Expression = text;
    detail::SetPlainPathEnabled(kept);
    if (kept) {
      calc.Calculate();  // compiles the text and keeps its program
      calc.MaxWork = 0;
      SetProcessMessagesHook(nullptr);
      events.clear();
      first = true;
    }
    if (hook) calc.MaxWork = bound;
    calc.Calculate();
    SetProcessMessagesHook(nullptr);
    detail::SetPlainPathEnabled(true);
    events.push_back("= " + FormatNumber(calc.Value(), 18, '.'));
    return events;
  }
};

TEST_P(BoundSetByHandlerTest, StopsWhereTheRewritingStops) {
  const BoundSetByHandler& c = GetParam();
  for (std::uint64_t bound = 1; bound <= c.steps; ++bound) {
    EXPECT_EQ(Events(c.text, bound, true), Events(c.text, bound, false)) << "bound " << bound;
  }
}

// A message hook set by a handler takes its turns from then on, and a bound
// stops among them where it stops the rewriting.
TEST_P(BoundSetByHandlerTest, HookSetByAHandlerTakesItsTurns) {
  const BoundSetByHandler& c = GetParam();
  for (std::uint64_t bound = 0; bound <= c.steps; ++bound) {
    EXPECT_EQ(Events(c.text, bound, true, true), Events(c.text, bound, false, true))
        << "bound " << bound;
  }
}

const BoundSetByHandler kBoundsSetByHandler[] = {
    {"A*2+1", 6},
    // Constants between the names: the work of folded operations too.
    {"2*3+A*4-5*6+A/2-7", 14},
    // A failed group, then the groups after it ask again.
    {"(A/0)+(A+1)*A-(B*2)", 40},
    {"A^2^A+((A-1)*(A+2))", 20},
};

INSTANTIATE_TEST_SUITE_P(Texts, BoundSetByHandlerTest, ::testing::ValuesIn(kBoundsSetByHandler));

}  // namespace
}  // namespace tallix
