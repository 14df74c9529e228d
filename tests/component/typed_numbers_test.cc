// Numbers typed with a decimal ',': the translation, and what Evaluate and
// Formula make of it. Each row is a text that a careless reading would turn
// into another value without a word.
#include "tallix/typed_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/formula.h"
#include "tallix/regional_settings.h"
#include "tests/support/case_names.h"

namespace tallix {
namespace {

using testing_support::PrintTo;

// Pins the process-wide separators, so that ',' would be removed as a
// thousands separator by a reading that ignores the option.
class TypedNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override { SetRegionalSettings({'.', ','}); }
  void TearDown() override { SetRegionalSettings(saved_); }

 private:
  RegionalSettings saved_ = CurrentRegionalSettings();
};

struct TranslatedCase {
  const char* name;
  std::string typed;
  std::string translated;
  std::string value;  // Evaluate's text, 12 digits, '.'
};

// A and "A,B" are known, so that a name cut or joined shows.
const Variables kNames{{"A", 100}, {"A,B", 7}, {"x1.5", 3}};

const std::vector<TranslatedCase> kTranslatedCases = {
    {"DecimalComma", "1,5*2", "1.5*2", "3"},  // 30 with ',' as a thousands separator
    {"ThousandsAndDecimal", "1.234,5*2", "1234.5*2", "2469"},
    {"SeveralGroups", "1.234.567,25", "1234567.25", "1234567.25"},
    {"GroupsWithoutDecimal", "1.234+1", "1234+1", "1235"},
    {"LeadingComma", ",5*4", ".5*4", "2"},
    {"SignedNumber", "-1,5*2", "-1.5*2", "-3"},
    {"ZeroBeforeComma", "0,25*4", "0.25*4", "1"},
    // The exponent is the number's: '1,5E3' is 1500, not 15 thousand.
    {"Exponent", "1,5E3", "1.5E3", "1500"},
    {"ExponentSign", "1,5E-3*1000", "1.5E-3*1000", "1.5"},
    {"ExponentPlusLowerCase", "2,5e+2", "2.5e+2", "250"},
    {"HexadecimalExponent", "1,5E$A", "1.5E$A", "15000000000"},
    {"HexadecimalExponentWithoutSeparator", "2E$A", "2E$A", "20000000000"},
    // A '-' that is no exponent sign ends the number.
    {"MinusAfterNumber", "1,5-3", "1.5-3", "-1.5"},
    {"Parentheses", "(1,5+0,5)^2", "(1.5+0.5)^2", "4"},
    // Blanks end a number; the calculator removes them afterwards.
    {"BlanksKept", "1 ,5 + A", "1 .5 + A", "101.5"},
    // Names stay whole, their ',' and '.' included.
    {"NameWithComma", "A,B*2", "A,B*2", "14"},
    {"NameWithPoint", "x1.5*2", "x1.5*2", "6"},
    {"NoSeparatorAtAll", "2*3!+A", "2*3!+A", "820"},
};

class TranslatedTest : public TypedNumbersTest,
                       public ::testing::WithParamInterface<TranslatedCase> {};

TEST_P(TranslatedTest, TranslatesAndCalculates) {
  const TranslatedCase& c = GetParam();
  const TypedText typed = TranslateCommaDecimal(c.typed);
  EXPECT_EQ(typed.error, std::nullopt);
  EXPECT_EQ(typed.position, 0u);
  EXPECT_EQ(typed.text, c.translated);

  const Result result = Evaluate(c.typed, kNames, {.comma_decimal = true});
  EXPECT_FALSE(result.failed);
  EXPECT_TRUE(result.reports.empty());
  EXPECT_EQ(result.text, c.value);

  const Formula formula(c.typed, {.comma_decimal = true});
  const Result again = formula.Evaluate(kNames, WithText::kYes);
  EXPECT_EQ(again.value, result.value);
  EXPECT_EQ(again.text, c.value);
}

INSTANTIATE_TEST_SUITE_P(Typed, TranslatedTest, ::testing::ValuesIn(kTranslatedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string typed;
  std::size_t position;
  std::string number;  // the refused one, as it stands in `typed`
  std::string why;
};

constexpr const char* kGrouping =
    "a '.' separates thousands here: three digits after each, 1 to 3 before the first "
    "(1.234.567,5)";

// Each would be some number if the reading guessed.
const std::vector<RefusedCase> kRefusedCases = {
    {"PointAsDecimal", "1.5", 1, "1.5", kGrouping},  // 15 with the '.' dropped
    {"GroupOfTwo", "1.23,4", 1, "1.23,4", kGrouping},
    {"GroupOfFour", "1.2345", 1, "1.2345", kGrouping},
    {"FirstGroupOfFour", "1234.567", 1, "1234.567", kGrouping},
    {"TwoPoints", "1..234", 1, "1..234", kGrouping},
    {"TrailingPoint", "1.234.", 1, "1.234.", kGrouping},
    {"LeadingPoint", ".5", 1, ".5", kGrouping},
    {"LeadingZeroGroup", "0.500", 1, "0.500", "a thousands '.' after a leading 0"},
    {"PointAfterComma", "1,234.5", 1, "1,234.5",
     "a '.' after the decimal ','; '.' separates thousands here"},
    {"TwoCommas", "1,2,3", 1, "1,2,3", "a number holds one decimal ',' at most"},
    {"CommaWithoutDigitAfter", "5,", 1, "5,", "the decimal ',' needs a digit after it"},
    {"CommaBeforeExponent", "5,E3", 1, "5,E3", "the decimal ',' needs a digit after it"},
    {"NoDigit", "A+,", 3, ",", "a number needs a digit"},
    {"PointAlone", "2*.", 3, ".", "a number needs a digit"},
    {"RunsOnIntoName", "1,5x", 1, "1,5x", "a number cannot run on into 'x'"},
    {"IncompleteExponent", "1,5E+A", 1, "1,5E", "a number cannot run on into 'E'"},
    {"CommaAfterExponent", "1E3,5", 1, "1E3,5", "a number cannot run on into ',5'"},
    {"PointAfterHexadecimalExponent", "2E$A.5", 1, "2E$A.5", "a number cannot run on into '.5'"},
    {"LaterNumber", "2 * 3.5", 5, "3.5", kGrouping},
};

class RefusedTest : public TypedNumbersTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, RefusesWithTheReason) {
  const RefusedCase& c = GetParam();
  const std::string error = "'" + c.number + "' at " + std::to_string(c.position) + ": " + c.why;
  const TypedText typed = TranslateCommaDecimal(c.typed);
  EXPECT_EQ(typed.error, error);
  EXPECT_EQ(typed.position, c.position);
  EXPECT_EQ(typed.text, "");

  // Nothing is calculated: no name is asked, no report made.
  bool asked = false;
  const Variables lookup([&asked](std::string_view) -> std::optional<double> {
    asked = true;
    return 1;
  });
  for (const Result& result :
       {Evaluate(c.typed, lookup, {.comma_decimal = true}),
        Formula(c.typed, {.comma_decimal = true}).Evaluate(lookup, WithText::kYes)}) {
    EXPECT_TRUE(result.failed);
    ASSERT_TRUE(result.exception.has_value());
    EXPECT_EQ(result.exception->class_name, "std::invalid_argument");
    EXPECT_EQ(result.exception->message, error);
    EXPECT_TRUE(result.reports.empty());
    EXPECT_EQ(result.text, "0");
  }
  EXPECT_FALSE(asked);
}

INSTANTIATE_TEST_SUITE_P(Typed, RefusedTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TypedNumbersTest, ExcludesAThousandsSeparator) {
  const Result result = Evaluate("1,5", {}, {.thousands_separator = '.', .comma_decimal = true});
  ASSERT_TRUE(result.exception.has_value());
  EXPECT_EQ(result.exception->class_name, "std::invalid_argument");
  EXPECT_EQ(result.exception->message,
            "comma_decimal sets the thousands separator: leave thousands_separator unset");
}

TEST_F(TypedNumbersTest, DecimalSeparatorStillWritesTheText) {
  EXPECT_EQ(Evaluate("1,5/2", {}, {.decimal_separator = ',', .comma_decimal = true}).text, "0,75");
  EXPECT_EQ(Evaluate("1,5/2", {}, {.comma_decimal = true}).text, "0.75");
}

TEST_F(TypedNumbersTest, FormulaTakesTranslatedNamesByPosition) {
  const Formula formula("A*1,5+B", {.comma_decimal = true});
  EXPECT_EQ(formula.Names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(formula.Evaluate(std::vector<double>{2, 1}).ToDouble(), 4.0);
}

}  // namespace
}  // namespace tallix
