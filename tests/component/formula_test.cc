// Formula beyond what the Calculate tables show through it: names and their
// positions, values as Real or double, the options it keeps, and many
// threads evaluating one formula.
#include "tallix/formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tests/component/expression_generator.h"
#include "tests/support/case_names.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

// Pins the separators that these tests write their numbers with: '.' for decimals and ',' for
// thousands. The settings are process-wide, so a test that changes them midway relies on TearDown
// to put the earlier ones back.
class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override { SetRegionalSettings({'.', ','}); }
  // GoogleTest runs this even after a failed ASSERT has left the test body early, so a changed
  // setting does not leak into the next test.
  void TearDown() override { SetRegionalSettings(saved_); }

 private:
  // Read while the fixture is constructed, which comes before SetUp, so it holds the settings from
  // before the test and not the pinned ones.
  RegionalSettings saved_ = CurrentRegionalSettings();
};

struct NamesCase {
  const char* name;
  std::string text;
  std::vector<std::string> names;
};

// The expected order is that of the text. In "B+A*C" the product is calculated first, yet B leads
// the list. In "1E5+E*2e-3" the E between digits is part of the number 1E5 and the 'e' part of
// 2e-3, which leaves the lone E as the one name.
const std::vector<NamesCase> kNamesCases = {
    {"None", "2*(3+4)^2", {}},
    {"InTextOrderNotAskingOrder", "B+A*C", {"B", "A", "C"}},
    {"EachOnce", "A*A+b_1-A/b_1", {"A", "b_1"}},
    {"ExponentLetterBelongsToItsNumber", "1E5+E*2e-3", {"E"}},
    {"InsideGroups", "(x+(y*2))-x", {"x", "y"}},
    // Past eight names the compiler looks them up in a table.
    {"ManyNames", "a+b*c-d/e+f*g-h+i*j+a-j+i", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
    {"TextThatDoesNotCompile", "3!+A--B", {"A", "B"}},
    // Each operand that is no number, as the rewriting reads the text.
    {"OperandTheRewritingAsks", "2*1E", {"1E"}},
    {"ByteName", "\xc3\xa9+1", {"\xc3\xa9"}},
    {"NameRunningIntoAByte", "A\xc3\xa9*2", {"A\xc3\xa9"}},
    {"ExponentWithoutMantissaDigits", ".E+3!+A", {".E", "A"}},
};

class FormulaNamesTest : public FormulaTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(FormulaNamesTest, NamesInOrderOfFirstAppearance) {
  // Names() has to answer for texts that do not compile too, so nothing here asserts Compiled().
  EXPECT_EQ(Formula(GetParam().text).Names(), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaNamesTest, ::testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions follow the first appearance in the text, so B takes 1 and A takes 100: 1 - 100/4 =
// -24. Were the two swapped, the result would be 100 - 1/4 = 99.75, so the value alone shows a
// wrong order.
TEST_F(FormulaTest, ValuesByPositionAsRealOrDouble) {
  const Formula f("B - A/4");
  const std::vector<double> doubles = {1, 100};  // B, A
  const std::vector<Real> reals = {RealFromDouble(1), RealFromDouble(100)};
  for (const Result& r : {f.Evaluate(doubles), f.Evaluate(reals)}) {
    EXPECT_EQ(r.value, RealFromDouble(-24));
    EXPECT_TRUE(r.reports.empty());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.text, "");  // not asked for
    EXPECT_EQ(r.expression, "");
  }
  // Asking for the text also fills in the expression, which comes back without the blanks that
  // were typed.
  const Result with_text = f.Evaluate(doubles, WithText::kYes);
  EXPECT_EQ(with_text.text, "-24");
  EXPECT_EQ(with_text.expression, "B-A/4");
}

// The formula holds its text once, as its program's; the text it gives
// back is Evaluate's all the same.
TEST_F(FormulaTest, ExpressionOfACompiledFormulaAsEvaluateLeavesIt) {
  // Answers 2 for whatever name it is asked, so no text below stops at a refused name before its
  // expression has been worked through.
  const Variables two([](std::string_view) { return std::optional<double>(2); });
  for (const char* text : {"B - A/4", "1 + A.", "A - -B", "2 * (A) ."}) {
    const Formula f(text);
    // Without this a text that had ceased to compile would still pass, and the comparison would no
    // longer test the compiled formula.
    ASSERT_TRUE(f.Compiled()) << text;
    EXPECT_EQ(f.Evaluate(two, WithText::kYes).expression, Evaluate(text, two).expression) << text;
  }
}

TEST_F(FormulaTest, TextOfAFormulaThatDoesNotCompileOnlyWhenAsked) {
  const Formula f("2 * 1E");  // asks for "1E", which the rewriting makes
  ASSERT_FALSE(f.Compiled());
  // It has to accept any name, since the one asked for is "1E" and not a name in the usual form.
  const Variables one([](std::string_view) { return std::optional<double>(1); });
  EXPECT_EQ(f.Evaluate(one).text, "");
  EXPECT_EQ(f.Evaluate(one).expression, "");
  EXPECT_EQ(f.Evaluate(one, WithText::kYes).expression, Evaluate("2 * 1E", one).expression);
}

struct StepsCase {
  const char* name;
  std::string text;
  // One value for each entry of Names(), in that order; the lookup in the test indexes this by a
  // name's position, so a shorter list would be read past its end.
  std::vector<double> values;  // by position
};

// Each evaluation of a Formula with Options::steps gives the steps that
// Evaluate gives, by position, by lookup and with the work they count, for
// a text that compiles and one that does not.
const std::vector<StepsCase> kStepsCases = {
    {"Constant", "1+2*3", {}},
    {"Names", "A+B*(A-1)", {2, 3}},
    {"ErrorStopsTheSteps", "A/(B-B)+1", {1, 2}},
    {"Rewritten", "3!+A--B", {1, 2}},
};

class FormulaStepsTest : public FormulaTest, public ::testing::WithParamInterface<StepsCase> {};

// Evaluate's result for the same text and options is the reference. The formula is then run with
// doubles by position, with Reals by position and through a lookup, and each run must match it in
// steps, reports, value and text.
TEST_P(FormulaStepsTest, StepsAsEvaluateGivesThem) {
  const StepsCase& c = GetParam();
  for (const std::uint64_t max_work : {std::uint64_t{0}, std::uint64_t{12}}) {
    const Options options = {.max_work = max_work, .steps = true};
    const Formula f(c.text, options);
    const std::vector<std::string>& names = f.Names();
    // Turns a name back into its position, so that the lookup and the positional calls supply the
    // same numbers. For "3!+A--B" it gives A = 1 and B = 2; a name outside Names() is refused.
    const Variables lookup([&](std::string_view name) -> std::optional<double> {
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return c.values[i];
      }
      return std::nullopt;
    });
    const Result expected = Evaluate(c.text, lookup, options);
    // Two empty lists would compare equal, so the reference must hold at least one step, under the
    // work limit of 12 as well.
    ASSERT_FALSE(expected.steps.empty());
    std::vector<Real> reals;
    for (const double d : c.values) reals.push_back(RealFromDouble(d));
    for (const Result& got : {f.Evaluate(std::span<const double>(c.values), WithText::kYes),
                              f.Evaluate(std::span<const Real>(reals), WithText::kYes),
                              f.Evaluate(lookup, WithText::kYes)}) {
      EXPECT_EQ(got.steps, expected.steps) << "max_work " << max_work;
      EXPECT_EQ(got.reports, expected.reports);
      EXPECT_EQ(got.value, expected.value);
      EXPECT_EQ(got.text, expected.text);
    }
    // Value returns the number and the failure without a full Result; with the same options it
    // must still agree with Evaluate on both.
    const ValueResult value = f.Value(std::span<const double>(c.values));
    EXPECT_EQ(value.ToReal(), expected.value);
    EXPECT_EQ(value.Failed(), expected.failed);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaStepsTest, ::testing::ValuesIn(kStepsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaTest, StepsOfASimpleText) {
  // A step is the text left after an operation, so the typed text is not among them: 2*3 gives
  // "1+6", and the sum then gives "7".
  EXPECT_EQ(Formula("1+2*3", {.steps = true}).Evaluate(Variables{}).steps,
            (std::vector<std::string>{"1+6", "7"}));
  EXPECT_TRUE(Formula("1+2*3").Evaluate(Variables{}).steps.empty());
}

// Eleven names are enough to pass the eight at which the way of finding a name changes, so this
// checks that positions still line up beyond that point.
TEST_F(FormulaTest, ManyNamesByPositionAsAskedByName) {
  const std::string text = "A+B*C-D/E+F*G-H+I*J^K";
  const Formula f(text);
  const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2};
  // Guards the loop below, which indexes Names() by the positions of the values.
  ASSERT_EQ(f.Names().size(), values.size());
  std::map<std::string, double> by_name;
  for (std::size_t i = 0; i < values.size(); ++i) by_name[f.Names()[i]] = values[i];
  const Result expected = Evaluate(text, by_name);
  EXPECT_EQ(f.Evaluate(values).value, expected.value);
  // Worked out apart from Evaluate, so an error common to both would still show: 2*3 = 6, 4/5 =
  // 0.8, 6*7 = 42, 8 and 9*10^2 = 900, which with the leading 1 come to 940.2.
  EXPECT_EQ(f.Evaluate(values).value, RealFromDouble(1 + 6 - 0.8 + 42 - 8 + 900));
}

struct NamesCompleteCase {
  const char* name;
  std::string text;
  // True where no calculation of the text can ask for a name outside Names(), whatever values the
  // names take.
  bool complete;
};

// The false rows are texts where a calculated value can end up directly against its neighbour. In
// "(A)B" with A = 2 the group gives way to its value and leaves "2B", which is neither A nor B. In
// "rate-1!" the 'e' ends a name and not a mantissa, so the '-' stays an operator and the names are
// complete.
const std::vector<NamesCompleteCase> kNamesCompleteCases = {
    {"Compiled", "A*2+B", true},
    {"FactorialAndSignRuns", "A!+-B*--C", true},
    {"ComparisonSign", "A<-B", true},
    {"GroupValueRunsIntoAName", "(A)B", false},
    {"NameRunsIntoAGroupValue", "A(2)", false},
    {"OperandAfterAFactorial", "A!2", false},
    {"TwoFactorials", "A!!", false},
    {"TrailingOperator", "A-", false},
    {"TrailingOperatorInAGroup", "(A-)+1", false},
    {"SignAfterAnExponentLetter", "1E-A", false},  // A = 2.5 asks for "1E-2.5"
    {"SignRunAfterAnExponentLetter", "1E+-+612785!", false},
    {"KeptGroupBeforeASign", "(1E)-156993!", false},
    {"NameEndingInE", "rate-1!", true},
    {"UnpairedParenthesesAskNothing", "(A-", true},
};

class FormulaNamesCompleteTest : public FormulaTest,
                                 public ::testing::WithParamInterface<NamesCompleteCase> {};

TEST_P(FormulaNamesCompleteTest, SaysWhetherTheRewritingCanMakeAName) {
  EXPECT_EQ(Formula(GetParam().text).NamesComplete(), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaNamesCompleteTest, ::testing::ValuesIn(kNamesCompleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On generated texts of every shape, with a lookup that accepts every name:
// where the names are complete, every name asked is among them.
TEST_F(FormulaTest, CompleteNamesHoldEveryNameAsked) {
  // Fixed, so that the seed and index printed by a failure are enough to generate the same text
  // again.
  constexpr std::uint64_t kSeed = 27;
  testing::ExpressionGenerator generator;
  int complete = 0;
  for (std::uint64_t index = 0; index < 20000; ++index) {
    // Odd indexes take the plain generator and even ones the generator of nested texts after an
    // error, so each supplies half of the texts.
    const std::string text = (index % 2 != 0 ? generator.Make(kSeed, index)
                                             : generator.MakeNestedAfterError(kSeed, index))
                                 .expression;
    const Formula f(text);
    // A false answer promises nothing about the names asked, so there is nothing to check for such
    // a text.
    if (!f.NamesComplete()) continue;
    ++complete;
    // Values enter the text as characters, so what they look like matters: a negative one brings a
    // sign and a very small one an exponent, either of which might join its neighbour into a new
    // name.
    for (const double value : {1.0, -0.5, 3e-5, 7.0}) {
      std::vector<std::string> asked;
      const Variables accept_all([&asked, value](std::string_view name) {
        // Copies the name, because a string_view need not stay valid once the callback has
        // returned.
        asked.emplace_back(name);
        return std::optional<double>(value);
      });
      // The result is dropped on purpose: the call is made for the names it puts into `asked`.
      Evaluate(text, accept_all);
      for (const std::string& name : asked) {
        ASSERT_NE(std::find(f.Names().begin(), f.Names().end(), name), f.Names().end())
            << "seed " << kSeed << ", index " << index << ": '" << text << "' asks for '" << name
            << "'";
      }
    }
  }
  EXPECT_GT(complete, 5000);  // the property is seen often enough
}

TEST_F(FormulaTest, MessageHookHasItsTurnsAsInEvaluate) {
  // The whole formula folds into one value: its groups still give the hook
  // their turns.
  for (const std::string text : {"(1+2)*(3+4)", "A*(2+3)"}) {
    int turns = 0;
    // Set before the formula is constructed, so turns given while compiling count towards the
    // formula's total as well.
    SetProcessMessagesHook([&turns] { ++turns; });
    const Formula f(text);
    const Result r = f.Evaluate(std::vector<double>{2});
    // Takes the formula's count and sets the counter back to zero, so that afterwards it holds the
    // turns of Evaluate alone.
    const int formula_turns = std::exchange(turns, 0);
    const Result expected = Evaluate(text, {{"A", 2}});
    // The hook refers to `turns`, a local of this loop body, so it must be removed before that
    // variable goes out of scope.
    SetProcessMessagesHook(nullptr);
    EXPECT_EQ(r.value, expected.value) << text;
    EXPECT_EQ(formula_turns, turns) << text;
    // Two counts of zero would also be equal, so this makes sure that the hook was called.
    EXPECT_GT(turns, 0) << text;
  }
}

// One value for two names: A is 3 and B has none. B is refused as an unknown variable would be,
// and the value is zero rather than the 6 of A*2.
TEST_F(FormulaTest, MissingValueRefusesItsName) {
  const Result r = Formula("A*2+B").Evaluate(std::vector<double>{3});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.reports, (std::vector<Report>{{3, "Unrecognized Variable B"}}));
  EXPECT_EQ(r.value, Real{});
}

// Values by position are the values of Names(), and nothing else: a name the
// calculation asks that is not among them is refused, however many values
// stand past the last name.
struct PositionCase {
  const char* name;
  std::string text;
  // May be longer than Names(); the surplus is there to show that it is not handed to a name the
  // rewriting makes.
  std::vector<double> values;
};

// In "(2)B+A" the group's value runs into B and the calculation asks for "2B", which has no
// position. The third value must not be given to it.
const std::vector<PositionCase> kPositionCases = {
    {"RewritingMakesAName", "2*1E", {5, 7}},
    {"NameRunsIntoAByte", "A!*B+C\xc3\xa9", {3, 4, 5, 100}},
    {"OnlyAByteName", "\xc3\xa9+1", {5, 7}},
    {"GroupValueRunsIntoAName", "(2)B+A", {1, 2, 3}},
    {"CompiledWithSpareValues", "A*2+B", {1, 2, 3}},
};

class FormulaPositionTest : public FormulaTest,
                            public ::testing::WithParamInterface<PositionCase> {};

TEST_P(FormulaPositionTest, ValuesByPositionAreThoseOfTheNames) {
  const Formula f(GetParam().text);
  std::map<std::string, double> by_name;
  const std::vector<double>& values = GetParam().values;
  // Stops at the shorter of the two lists: a name without a value stays out of the map and is
  // refused, and a value without a name is dropped. The map thus states the rule that the
  // positional call is checked against.
  for (std::size_t i = 0; i < f.Names().size() && i < values.size(); ++i) {
    by_name[f.Names()[i]] = values[i];
  }
  const Result expected = Evaluate(GetParam().text, by_name);
  std::vector<Real> reals;
  for (const double v : values) reals.push_back(RealFromDouble(v));
  for (const Result& r : {f.Evaluate(values), f.Evaluate(reals)}) {
    EXPECT_EQ(r.value, expected.value);
    EXPECT_EQ(r.reports, expected.reports);
    EXPECT_EQ(r.failed, expected.failed);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaPositionTest, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A double from the host becomes the Real that a calculated result would:
// below 2^-128 it is 0, unreported, even where 2^-128 is nearer; a NaN is
// refused with a message of its own. The same through every way of giving
// it: a table, a callback, by position and by lookup, compiled or not.
struct HostValueCase {
  const char* name;
  std::string text;
  double value;
  // Compared only when `exception` is empty; the rows that expect an exception leave it at 0.
  double expected;
  std::string exception = "";  // "class: message"
};

// 2^-128 is about 2.94e-39. The value 2.5e-39 lies closer to that than to 0 and still becomes 0,
// so the conversion cuts off instead of rounding. 2^-128 itself stays, and doubled it gives
// 2^-127. 1e-300 vanishes before the factorial is taken, so the result is 0! = 1.
const std::vector<HostValueCase> kHostValueCases = {
    {"LargestThatBecomesZero", "A*2", 0x1.fffffffffffffp-129, 0},
    {"NegativeBelowTheRangeIsZero", "A*2", -0x1.fffffffffffffp-129, 0},
    {"NearerTheSmallestRealStillZero", "A*2", 2.5e-39, 0},
    {"SmallestThatStays", "A*2", 0x1p-128, 0x1p-127},
    {"DenormalIsZero", "A+1", 5e-324, 1},
    {"ZeroFactorialOfAVanishedValue", "A!", 1e-300, 1},
    {"NaNIsNotANumber", "A+1", std::numeric_limits<double>::quiet_NaN(), 0,
     "EOverflow: Not a number"},
    {"NaNInARewrittenText", "A!", std::numeric_limits<double>::quiet_NaN(), 0,
     "EOverflow: Not a number"},
    {"InfinityOverflows", "A+1", std::numeric_limits<double>::infinity(), 0,
     "EOverflow: Floating point overflow"},
};

class HostValueTest : public FormulaTest, public ::testing::WithParamInterface<HostValueCase> {};

TEST_P(HostValueTest, StoredAsACalculatedResult) {
  const HostValueCase& c = GetParam();
  const Formula f(c.text);
  const Variables table{{"A", c.value}};
  const Variables callback([&c](std::string_view) { return std::optional<double>(c.value); });
  // The first member names the way in a failure message, since the four results are checked by the
  // same loop.
  const std::pair<const char*, Result> ways[] = {
      {"table", Evaluate(c.text, table)},
      {"callback", Evaluate(c.text, callback)},
      {"by position", f.Evaluate(std::vector<double>{c.value})},
      {"by lookup", f.Evaluate(table)},
  };
  for (const auto& [way, r] : ways) {
    if (c.exception.empty()) {
      EXPECT_FALSE(r.exception) << way;
      EXPECT_EQ(r.value, RealFromDouble(c.expected)) << way;
    } else {
      // Has to be an ASSERT: the next line dereferences the exception, which must not happen when
      // there is none.
      ASSERT_TRUE(r.exception) << way;
      EXPECT_EQ(r.exception->class_name + ": " + r.exception->message, c.exception) << way;
      EXPECT_TRUE(r.failed) << way;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostValueTest, ::testing::ValuesIn(kHostValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaTest, DoubleBeyondTheRealRangeRaisesWhenAsked) {
  const Formula f("A+B");
  // B's 1e300 does not fit a Real. Handing it over does not throw to the caller; the overflow
  // comes back in the result.
  const Result asked = f.Evaluate(std::vector<double>{1, 1e300});
  ASSERT_TRUE(asked.exception);
  EXPECT_EQ(asked.exception->class_name, "EOverflow");
  EXPECT_TRUE(asked.failed);
  // A refused name stops the calculation before the other is asked.
  const Result refused = Formula("A+B/0*C").Evaluate(std::vector<double>{1, 2, 1e300});
  // The values are A = 1, B = 2 and C = 1e300. B/0 fails before the multiplication by C, so the
  // oversized value is not converted and the division is the one thing reported.
  EXPECT_FALSE(refused.exception);
  EXPECT_EQ(refused.reports, (std::vector<Report>{{1, "Divide by Zero"}}));
}

TEST_F(FormulaTest, SeparatorsAreThoseInForceWhenCompiled) {
  // Compiled while ',' separates thousands, so the text means 1000/8 = 125. Had the evaluation
  // gone by the settings changed below, ',' would be the decimal sign and the result 0.125.
  const Formula f("1,000/8");
  SetRegionalSettings({',', '.'});
  EXPECT_EQ(f.Evaluate(Variables{}, WithText::kYes).text, "125");
  // The option replaces the decimal separator alone, so the thousands separator in force, also
  // '.', still applies. The expected 125 is 1000/8, which shows that the dot is taken as a
  // thousands separator; as a decimal point it would give 0.125.
  const Formula g("1.000/8", {.precision = 4, .decimal_separator = '.'});
  SetRegionalSettings({'.', ','});
  EXPECT_EQ(g.Evaluate(Variables{}, WithText::kYes).text, "125");
  EXPECT_EQ(Formula("1/3", {.precision = 4}).Evaluate(Variables{}, WithText::kYes).text, "0.3333");
}

TEST_F(FormulaTest, WorkLimitAppliesToEveryEvaluation) {
  // The limit is given once, at construction, and holds for an Evaluate call that does not mention
  // it.
  const Formula f("A+A+A+A", {.max_work = 5});
  const Result r = f.Evaluate(std::vector<double>{1});
  EXPECT_EQ(r.reports, (std::vector<Report>{{7, "Work limit exceeded"}}));
  EXPECT_TRUE(r.failed);
}

TEST_F(FormulaTest, CancelFlagStopsEveryEvaluation) {
  // The formula reads the flag through a pointer at each evaluation, so the flag must outlive it;
  // declared first, it is destroyed last.
  std::atomic<bool> cancel = false;
  const Formula f("A*2+1", {.cancel = &cancel});
  // While the flag is clear the formula calculates as usual, 1*2+1 = 3, so the failure below comes
  // from the flag and not from the text.
  EXPECT_EQ(f.Evaluate(std::vector<double>{1}).value, RealFromDouble(3));
  cancel = true;
  const Result r = f.Evaluate(std::vector<double>{1});
  EXPECT_EQ(r.reports, (std::vector<Report>{{8, "Calculation cancelled"}}));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.value, Real{});
}

TEST_F(FormulaTest, CancelRequestedBeforeStopsBeforeAnythingIsRead) {
  // The first operand is beyond the Real range: read, it would raise.
  // The text keeps its blanks: nothing was read.
  std::atomic<bool> cancel = true;
  const Formula f("7E38 + A", {.cancel = &cancel});
  // The text must compile although 7E38 is out of range, since the point is that the compiled
  // formula raises nothing when it is cancelled first.
  ASSERT_TRUE(f.Compiled());
  const Result expected = Evaluate("7E38 + A", {{"A", 1}}, {.cancel = &cancel});
  ASSERT_EQ(expected.reports, (std::vector<Report>{{8, "Calculation cancelled"}}));
  for (const Result& r : {f.Evaluate(std::vector<double>{1}, WithText::kYes),
                          f.Evaluate(Variables{{"A", 1}}, WithText::kYes)}) {
    EXPECT_FALSE(r.exception);
    EXPECT_EQ(r.reports, expected.reports);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.expression, expected.expression);
  }
}

TEST_F(FormulaTest, InvalidSeparatorFailsAsInEvaluate) {
  // A digit cannot serve as a separator. The constructor does not throw for it; the error comes
  // back in the Result of the evaluation, just as Evaluate returns it.
  const Formula f("1+2", {.thousands_separator = '5'});
  const Result r = f.Evaluate(Variables{}, WithText::kYes);
  const Result expected = Evaluate("1+2", {}, {.thousands_separator = '5'});
  ASSERT_TRUE(r.exception);
  EXPECT_EQ(r.exception->class_name, "std::invalid_argument");
  EXPECT_EQ(r.exception->message, expected.exception->message);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.text, "0");
}

// The names are recorded in a list rather than a set, so the order of the questions and any
// repeated ones must match Evaluate too. With every name 2 the value is 2+2*(2-2) = 2.
TEST_F(FormulaTest, LookupIsAskedAsEvaluateAsks) {
  std::vector<std::string> asked;
  const Variables lookup([&asked](std::string_view name) -> std::optional<double> {
    asked.emplace_back(name);
    return 2;
  });
  const Formula f("B+A*(A-B)");
  EXPECT_EQ(f.Evaluate(lookup).value, RealFromDouble(2));
  const std::vector<std::string> once = asked;
  // Both runs append to the same list, so the first run's names are copied out and the list
  // emptied before Evaluate asks.
  asked.clear();
  Evaluate("B+A*(A-B)", lookup);
  EXPECT_EQ(once, asked);
}

TEST_F(FormulaTest, ThrowingLookupIsReturned) {
  // Throws an int, which is no std::exception and carries no class or message to report, so the
  // result names its class "unknown". The throw does not leave Evaluate.
  const Variables lookup([](std::string_view) -> std::optional<double> { throw 7; });
  const Result r = Formula("A+1").Evaluate(lookup);
  ASSERT_TRUE(r.exception);
  EXPECT_EQ(r.exception->class_name, "unknown");
}

TEST_F(FormulaTest, ManyThreadsEvaluateOneFormula) {
  const Formula f("(A+0.5)*3/7-A^2");
  // One list for each thread, created before any thread starts. Each thread appends to its own
  // list alone, so no lock is needed.
  std::vector<std::vector<Real>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t) {
    // `t` is captured by value because the loop goes on changing it; the formula and the lists are
    // captured by reference and stay alive until the joins below.
    threads.emplace_back([&f, &got, t] {
      for (int i = 0; i < 2000; ++i) {
        got[t].push_back(f.Evaluate(std::vector<double>{static_cast<double>(i)}).value);
      }
    });
  }
  // The lists may be read only after every thread has been joined.
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < 2000; ++i) {
    const Real expected = Evaluate("(A+0.5)*3/7-A^2", {{"A", static_cast<double>(i)}}).value;
    for (const std::vector<Real>& one : got) ASSERT_EQ(one[static_cast<std::size_t>(i)], expected);
  }
}

// The calls that the lean run does not make (a lookup, a decline, a
// missing value) need the plain program, which the first of them compiles:
// threads that all make their first such call at once each get what
// Evaluate gives.
TEST_F(FormulaTest, ManyThreadsFirstNeedThePlainProgramAtOnce) {
  const std::string text = "(A+0.5)*3/(7-A)-A^2";
  const Formula f(text);
  // A starting gate: each thread counts itself in and then waits for zero, so that the first calls
  // fall together. The number must equal the number of threads, or they would wait forever.
  std::atomic<int> waiting = 8;
  std::vector<std::vector<Result>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t) {
    threads.emplace_back([&f, &got, &waiting, t] {
      --waiting;
      while (waiting.load() != 0) std::this_thread::yield();
      // A = 7 makes the divisor 7-A zero. The even threads get it, and so does thread 7; threads
      // 1, 3 and 5 divide by 6, 4 and 2.
      const double a = static_cast<double>(t % 2 == 0 ? 7 : t);
      // Threads 0, 1, 4 and 5 give A by position and the others through a lookup, so a zero
      // divisor and an ordinary one occur in both ways.
      got[t].push_back(t % 4 < 2 ? f.Evaluate(std::vector<double>{a})
                                 : f.Evaluate(Variables{{"A", a}}));
      // No value for A at all, so for threads 1 and 5, whose first call is an ordinary one by
      // position, this is the call with a missing value.
      got[t].push_back(f.Evaluate(std::vector<double>{}));
    });
  }
  for (std::thread& th : threads) th.join();
  for (std::size_t t = 0; t < got.size(); ++t) {
    // Must be the same choice of A as in the threads above, or the reference would belong to
    // another calculation.
    const double a = static_cast<double>(t % 2 == 0 ? 7 : t);
    const Result expected = Evaluate(text, {{"A", a}});
    EXPECT_EQ(got[t][0].value, expected.value) << t;
    EXPECT_EQ(got[t][0].reports, expected.reports) << t;
    EXPECT_EQ(got[t][0].exception.has_value(), expected.exception.has_value()) << t;
    EXPECT_EQ(got[t][1].reports, Evaluate(text).reports) << t;
  }
}

}  // namespace
}  // namespace tallix
