// Evaluate beyond what the Calculate tables show through it: its options,
// the ways of giving variables, and exceptions returned as values.
#include "tallix/evaluate.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tests/support/case_names.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

// Pins the process-wide separators for the test and restores them after.
class EvaluateTest : public ::testing::Test {
 protected:
  // The base fixture for each test in this file. GoogleTest builds a new fixture object per test
  // and calls this after the members are initialised, so the separators in force before the test
  // are already held when they are replaced.
  void SetUp() override { SetRegionalSettings({'.', ','}); }
  // GoogleTest also calls this after a failed fatal assertion, so separators changed inside a test
  // body do not leak into the next one.
  void TearDown() override { SetRegionalSettings(saved_); }

 private:
  // Read while the fixture is constructed. Reading it in SetUp after the set call would save the
  // test's own separators and restore nothing.
  RegionalSettings saved_ = CurrentRegionalSettings();
};

// One text calculated without variables, so any name in it is refused and the expected text is
// "0". The name becomes part of the test's name and must be unique in the table and free of blanks
// and punctuation.
struct OptionsCase {
  const char* name;
  std::string text;
  Options options;
  std::string expected;
};

// Precision counts the digits written, not those calculated: at 18 digits 1/3 shows
// 0.333333333333484916, because the quotient is rounded to a 40-bit mantissa and is off by about
// 1.5E-13. 2^40 is 1099511627776, 13 digits, one more than the default twelve, so it is rounded
// and written with an exponent.
const std::vector<OptionsCase> kOptionsCases = {
    {"DefaultPrecisionIsTwelve", "1/3", {}, "0.333333333333"},
    {"PrecisionFour", "1/3", {.precision = 4}, "0.3333"},
    {"PrecisionEighteen", "1/3", {.precision = 18}, "0.333333333333484916"},
    {"PrecisionClampedToTwo", "1/3", {.precision = 0}, "0.33"},
    {"LargeValueInScientificNotation", "2^40", {}, "1.09951162778E12"},
    {"DecimalComma", "1/2", {.decimal_separator = ','}, "0,5"},
    {"DefaultThousandsSeparatorIsRemoved", "1,000", {}, "1000"},
    {"OwnThousandsSeparatorIsRemoved", "1'000'000", {.thousands_separator = '\''}, "1000000"},
    // ',' is no longer the separator, so "1,5" is a name nobody knows.
    {"RegionalSeparatorStaysWhenAnotherIsChosen", "1,5", {.thousands_separator = '\''}, "0"},
    // A blank is no separator: nothing but the blanks is removed.
    {"BlankThousandsSeparatorIsNone", "1,5", {.thousands_separator = ' '}, "0"},
    {"BlankThousandsSeparatorRemovesTheBlanks", "1 000", {.thousands_separator = ' '}, "1000"},
    {"FailureWritesZero", "1/0", {.precision = 4}, "0"},
};

// EvaluateTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class EvaluateOptionsTest : public EvaluateTest,
                            public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(EvaluateOptionsTest, WritesTheText) {
  EXPECT_EQ(Evaluate(GetParam().text, {}, GetParam().options).text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvaluateOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the calculation left in Expression and the steps it showed, as a
// host of TTallix sees them in Expression and OnStep.
struct TraceCase {
  const char* name;
  std::string text;
  Options options;
  // The text after blanks and thousands separators are removed, but before any reduction: the
  // steps do not show here, even when the calculation stops early.
  std::string expression;
  // The whole expression after each reduction, oldest first; empty when steps were not asked for
  // or none was completed.
  std::vector<std::string> steps;
};

// In 2*(3+4)^2 the group gives 2*7^2, the power 2*49 and the product 98. In (1+2)*(3/0) the first
// group gives 3*(3/0); the second fails, its inside is left without parentheses as 3*3/0, and that
// is the last step.
const std::vector<TraceCase> kTraceCases = {
    {"StepsOnlyWhenAsked", "2*(3+4)^2", {}, "2*(3+4)^2", {}},
    {"StepsInOrder", "2*(3+4)^2", {.steps = true}, "2*(3+4)^2", {"2*7^2", "2*49", "98"}},
    {"BlanksAndThousandsLeaveTheExpression", " 1,000 + 2 ", {.steps = true}, "1000+2", {"1002"}},
    {"OwnThousandsSeparatorLeavesIt", "1'000*2", {.thousands_separator = '\''}, "1000*2", {}},
    // The steps up to the error, and none after it.
    {"StepsStopAtTheError", "(1+2)*(3/0)", {.steps = true}, "(1+2)*(3/0)", {"3*(3/0)", "3*3/0"}},
    {"ExceptionKeepsTheExpression", "1 e99", {.steps = true}, "1e99", {}},
    {"WorkLimitKeepsTheExpression", "1+2+3", {.max_work = 1, .steps = true}, "1+2+3", {}},
};

class EvaluateTraceTest : public EvaluateTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(EvaluateTraceTest, GivesTheExpressionAndTheSteps) {
  const TraceCase& c = GetParam();
  const Result r = Evaluate(c.text, {}, c.options);
  EXPECT_EQ(r.expression, c.expression);
  EXPECT_EQ(r.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvaluateTraceTest, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The decimal separator comes first in the braces, the thousands separator second. So "1.000/8" is
// 1000/8, or 125, and the result of 1/8 is written with a comma.
TEST_F(EvaluateTest, SeparatorsDefaultToTheRegionalSettings) {
  SetRegionalSettings({',', '.'});
  EXPECT_EQ(Evaluate("1.000/8").text, "125");
  EXPECT_EQ(Evaluate("1/8").text, "0,125");
}

TEST_F(EvaluateTest, OwnSeparatorsLeaveTheRegionalSettingsAlone) {
  Evaluate("1'000", {}, {.decimal_separator = ',', .thousands_separator = '\''});
  EXPECT_EQ(CurrentRegionalSettings().decimal_separator, '.');
  EXPECT_EQ(CurrentRegionalSettings().thousands_separator, ',');
}

TEST_F(EvaluateTest, ThreadsChooseTheirOwnThousandsSeparator) {
  // Each thread removes its own separator and never the other's, which
  // stays part of a name there.
  auto run = [](char separator, std::vector<std::string>* out) {
    // Each round adds two results, "1'000" first and "1_000" second, so even indexes belong to the
    // apostrophe text and odd ones to the underscore text.
    for (int i = 0; i < 1000; ++i) {
      for (const char* text : {"1'000", "1_000"}) {
        out->push_back(Evaluate(text, {}, {.thousands_separator = separator}).text);
      }
    }
  };
  // One vector per thread, so the threads share no container and need no lock; the vectors are
  // read only after both joins.
  std::vector<std::string> apostrophe;
  std::vector<std::string> underscore;
  std::thread a(run, '\'', &apostrophe);
  std::thread b(run, '_', &underscore);
  // Both joins come before the first ASSERT: a fatal failure returns from the test, and destroying
  // a thread that is still joinable would end the process.
  a.join();
  b.join();
  for (std::size_t i = 0; i < apostrophe.size(); i += 2) {
    ASSERT_EQ(apostrophe[i], "1000");
    ASSERT_EQ(apostrophe[i + 1], "0");
    ASSERT_EQ(underscore[i], "0");
    ASSERT_EQ(underscore[i + 1], "1000");
  }
}

TEST_F(EvaluateTest, VariablesFromEveryKindOfTable) {
  EXPECT_EQ(Evaluate("A*2+b", {{"A", 100}, {"b", 0.5}}).text, "200.5");
  EXPECT_EQ(Evaluate("A*2", std::map<std::string, double>{{"A", 4}}).text, "8");
  EXPECT_EQ(Evaluate("A*2", std::map<std::string, Real>{{"A", RealFromDouble(-3)}}).text, "-6");
}

// A callback refuses a name by returning nullopt. It gets the name with its case kept, so "Half"
// does not match "half" and is reported as unrecognized.
TEST_F(EvaluateTest, VariablesFromCallbacks) {
  const Variables doubles([](std::string_view name) -> std::optional<double> {
    if (name == "half") return 0.5;
    return std::nullopt;
  });
  const Variables reals([](std::string_view name) -> std::optional<Real> {
    if (name == "ten") return RealFromDouble(10);
    return std::nullopt;
  });
  EXPECT_EQ(Evaluate("half*3", doubles).text, "1.5");
  EXPECT_EQ(Evaluate("ten^2", reals).text, "100");
  EXPECT_EQ(Evaluate("Half", doubles).reports,
            (std::vector<Report>{{3, "Unrecognized Variable Half"}}));
}

// A refused name is an ordinary failure: it leaves a report and a zero value, but no exception.
TEST_F(EvaluateTest, NoVariablesRefusesEveryName) {
  const Result r = Evaluate("x+1");
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.reports, (std::vector<Report>{{3, "Unrecognized Variable x"}}));
  EXPECT_FALSE(r.exception.has_value());
  EXPECT_TRUE(r.value.IsZero());
}

TEST_F(EvaluateTest, SuccessHasNoReportAndTheExactValue) {
  const Result r = Evaluate("2*(3+4)^2");
  EXPECT_FALSE(r.failed);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(r.ToDouble(), 98.0);
  EXPECT_EQ(r.value, RealFromDouble(98));
}

struct ThrowCase {
  const char* name;
  std::string text;
  Variables variables;
  std::string class_name;
  std::string message;
  // The default lets rows that need no options leave this field out.
  Options options = {};
};

// 1e99 and 1e300 fit a double but not a Real; 1E38 fits, and only its product with 2 goes beyond
// the range. An object thrown by a callback that is no std::exception has no message to keep,
// hence "unknown" and an empty text.
const std::vector<ThrowCase> kThrowCases = {
    {"NumberBeyondTheRealRange", "1e99", {}, "EOverflow", "Floating point overflow"},
    {"ProductBeyondTheRealRange", "1E38*2", {}, "EOverflow", "Floating point overflow"},
    {"RemainderByZero", "7%0", {}, "EDivByZero", "Division by zero"},
    {"VariableBeyondTheRealRange", "A+1", {{"A", 1e300}}, "EOverflow", "Floating point overflow"},
    {"CallbackThrowsAStandardException", "A+1",
     Variables([](std::string_view) -> std::optional<double> {
       throw std::runtime_error("no database");
     }),
     "std::exception", "no database"},
    {"CallbackThrowsSomethingElse", "A+1",
     Variables([](std::string_view) -> std::optional<double> { throw 42; }), "unknown", ""},
    // A separator the calculator would read as part of the text calculates
    // nothing, the thousands separator checked first.
    {"ThousandsSeparatorIsADigit",
     "1,000",
     {},
     "std::invalid_argument",
     "thousands separator '1' cannot be a separator: it is a digit",
     {.thousands_separator = '1'}},
    {"ThousandsSeparatorIsAParenthesis",
     "2",
     {},
     "std::invalid_argument",
     "thousands separator '(' cannot be a separator: it is a parenthesis",
     {.decimal_separator = '+', .thousands_separator = '('}},
    {"DecimalSeparatorIsAControlCharacter",
     "1/2",
     {},
     "std::invalid_argument",
     "decimal separator '\n' cannot be a separator: it is a control character",
     {.decimal_separator = '\n'}},
    {"DecimalSeparatorIsNotASCII",
     "1/2",
     {},
     "std::invalid_argument",
     "decimal separator '\xe9' cannot be a separator: it is not an ASCII character",
     {.decimal_separator = '\xe9'}},
};

class EvaluateThrowTest : public EvaluateTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(EvaluateThrowTest, ReturnsTheExceptionAsAValue) {
  const ThrowCase& c = GetParam();
  // Declared outside the macro, whose statement has a scope of its own, so that the checks below
  // can read it.
  Result r;
  ASSERT_NO_THROW(r = Evaluate(c.text, c.variables, c.options));
  ASSERT_TRUE(r.exception.has_value());
  EXPECT_EQ(r.exception->class_name, c.class_name);
  EXPECT_EQ(r.exception->message, c.message);
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(r.value.IsZero());
  EXPECT_EQ(r.text, "0");
  // An exception is kept apart from the reports: a result that holds one has failed but lists no
  // report.
  EXPECT_TRUE(r.reports.empty());
  ASSERT_TRUE(r.exception->pointer);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvaluateThrowTest, ::testing::ValuesIn(kThrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The class name in the result is only text; rethrowing shows that the pointer still holds the
// original type, for a calculation that overflowed and for options refused beforehand. The
// has_value checks are fatal because the pointer is read through the optional.
TEST_F(EvaluateTest, TheKeptExceptionRethrowsAsItsOwnType) {
  const Result r = Evaluate("1e99");
  ASSERT_TRUE(r.exception.has_value());
  EXPECT_THROW(std::rethrow_exception(r.exception->pointer), EOverflow);
  const Result refused = Evaluate("1", {}, {.thousands_separator = '1'});
  ASSERT_TRUE(refused.exception.has_value());
  EXPECT_THROW(std::rethrow_exception(refused.exception->pointer), std::invalid_argument);
}

}  // namespace
}  // namespace tallix
