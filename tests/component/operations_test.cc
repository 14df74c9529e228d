// The calculator's inner operations, where a table of texts shows a fault
// more directly than a whole calculation does.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "component/rewrite/flat_text.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/operands.h"
#include "component/rules/pending_operation.h"
#include "component/tallix_core.h"

namespace tallix::detail {
namespace {

// Test texts spell the own sign of a value as '~' and exponent marks as
// '[+]' and '[-]'.
Text Units(std::string_view spelled) {
  Text text;
  // An index loop rather than a range loop, because one exponent mark takes three characters of
  // the spelling but becomes one unit: "1E[-]5" has six characters and gives four units.
  for (std::size_t i = 0; i < spelled.size(); ++i) {
    if (spelled[i] == '~') {
      // A plain '-' stays the operator or sign character; only '~' gives the mark that ties a
      // minus to its value. Rows such as "2-~3" depend on the two staying different units.
      text.push_back(kOwnMinus);
    } else if (spelled.substr(i, 3) == "[+]" || spelled.substr(i, 3) == "[-]") {
      // The whole of "[+]" or "[-]" is matched before its middle character is used, so a '[' in
      // any other place passes through as itself. `substr` shortens at the end of the text, so
      // looking three characters ahead is in range there too.
      text.push_back(spelled[i + 1] == '+' ? kExpPlus : kExpMinus);
      // Together with the loop's own step this moves past all three characters; without it the
      // sign and the ']' would be added again as ordinary units.
      i += 2;
    } else {
      text.push_back(U(spelled[i]));
    }
  }
  return text;
}

// The inverse of Units, so expected texts can be written in the same spelling. Comparing spelled
// texts keeps a marked minus apart from a plain one, and a failure prints something readable.
std::string Spelled(TextView text) {
  std::string out;
  for (const Unit u : text) {
    if (u == kOwnMinus) {
      out += '~';
    } else if (u == kExpPlus || u == kExpMinus) {
      out += u == kExpPlus ? "[+]" : "[-]";
    } else {
      out += static_cast<char>(u);
    }
  }
  return out;
}

// A readable gtest name for a row: its index and the letters of its text.
std::string CaseName(std::size_t index, std::string_view text) {
  // The index keeps names unique within a suite, which gtest demands: "-2+3" and "-2-3" both
  // reduce to "23" and differ only as Row10_23 and Row11_23. It also gives the empty text a name,
  // such as Row4_.
  std::string name = "Row" + std::to_string(index) + "_";
  for (const char c : text) {
    // gtest accepts only letters, digits and underscores in a parameter name, so operators and
    // marks are dropped. The cast is needed because `isalnum` is undefined for a negative `char`.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

// Both fields use the spelling of Units. The row type serves the suites for MarkExponentSigns and
// FoldSigns, which edit a text in place.
struct TextCase {
  const char* input;
  const char* expected;
};

std::string TextCaseName(const testing::TestParamInfo<TextCase>& info) {
  return CaseName(info.index, info.param.input);
}

TEST(OperatorVocabularyTest, OperatorCharsAndPrecedence) {
  // Level 0 means "no operator", so this loop asks only for a level other than 0; the exact levels
  // are compared further down for one or more operators of each level.
  for (const char op : {'+', '-', '*', '/', '^', '%', '!', '=', '>', '<'}) {
    EXPECT_NE(OperatorLevel(op), 0) << op;
  }
  for (const char other : {'(', ')', '.', 'E', '7', 'x', '$'}) {
    EXPECT_EQ(OperatorLevel(other), 0) << other;
  }
  // The levels run from 4 for '^' down to 1 for '='. '!' and '%' share level 3 with '*', and
  // characters that are no operators, such as '(' and 'E', have 0.
  const std::vector<std::pair<char, int>> classes = {{'^', 4}, {'*', 3}, {'!', 3}, {'%', 3},
                                                     {'-', 2}, {'=', 1}, {'(', 0}, {'E', 0}};
  for (const auto& [op, level] : classes) EXPECT_EQ(OperatorLevel(op), level) << op;
  // Marks are no operators, whatever they show as.
  for (const Unit mark : {kOwnMinus, kExpPlus, kExpMinus}) EXPECT_EQ(OperatorLevel(mark), 0);
}

struct PendingCase {
  // Exponent signs are written here as a plain '-', not as "[-]", so the rows also check that an
  // unmarked "1E-7" is not taken for a subtraction.
  const char* text;
  bool pending;
};

class HasPendingOperationTest : public testing::TestWithParam<PendingCase> {};

// Rows that look alike differ on purpose, so change none by analogy: "2-" is not pending but "-2-"
// is, and "5!" is pending but "5!!" is not.
TEST_P(HasPendingOperationTest, MatchesTable) {
  EXPECT_EQ(HasPendingOperation(Units(GetParam().text)), GetParam().pending);
}

INSTANTIATE_TEST_SUITE_P(Texts, HasPendingOperationTest,
                         testing::ValuesIn(std::vector<PendingCase>{
                             {"5", false},
                             {"-5", false},
                             {"1E-7", false},
                             {"9.99999999999482206E-8", false},
                             {"", false},
                             {"A", false},
                             {"+", false},
                             {"-", false},
                             {"+-", false},
                             {"2+3", true},
                             {"-2+3", true},
                             {"-2-3", true},
                             {"2<3", true},
                             {"A+1", true},
                             {"1E-7*2", true},
                             {"2-", false},
                             {"-2-", true},
                             {"*2", true},
                             {"-*2", false},
                             {"5!", true},
                             {"-5!", true},
                             {"!", true},
                             {"5!!", false},
                             {"!5", false},
                             // Only the first occurrence of an operator is looked at.
                             {"-*2*3", false},
                             // A factorial followed by another operator.
                             {"3!-", true},
                             {"3!2", false},
                             // Exponent signs are no operators.
                             {"2E-5A", false},
                             {"1E-5+1", true},
                             // An own sign is the number's, not a leading sign of the text.
                             {"~5", false},
                             {"~1-", false},
                             {"-~1-", true}}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

// The question can end in an exception instead of true or false, so a caller must allow for
// EOverflow even on a text without an operator. As a plain TEST it runs in a suite of its own; the
// table rows run under the prefix "Texts/".
TEST(HasPendingOperationTest, NumberBeyondTheRealRangeThrows) {
  EXPECT_THROW(HasPendingOperation(Units("1E39")), EOverflow);
}

class MarkExponentSignsTest : public testing::TestWithParam<TextCase> {};

TEST_P(MarkExponentSignsTest, MarksOnlyExponentSigns) {
  // A local copy is needed because the call changes its argument. One sign unit is exchanged for
  // one mark.
  Text text = Units(GetParam().input);
  MarkExponentSigns(text);
  EXPECT_EQ(Spelled(text), GetParam().expected);
}

// A sign is marked when a number stands before the 'E' or 'e' and a digit, or the '$' of a
// hexadecimal number, follows the sign. In "2-1E+2" the first '-' stays an operator and only the
// '+' is marked. In "1E-5E-3" the 5 already belongs to the first exponent, so the second sign
// stays plain.
INSTANTIATE_TEST_SUITE_P(Texts, MarkExponentSignsTest,
                         testing::ValuesIn(std::vector<TextCase>{
                             {"1E-5+1", "1E[-]5+1"},
                             {"2*1E-3", "2*1E[-]3"},
                             {"1.5e+$A", "1.5e[+]$A"},
                             {"~1E-5-2", "~1E[-]5-2"},
                             {"-1E-5", "-1E[-]5"},
                             {"x1E-3", "x1E-3"},        // a name, minus 3
                             {".E-5", ".E-5"},          // no digit before the letter
                             {"1.2.3E-4", "1.2.3E-4"},  // two points
                             {"1E-x", "1E-x"},          // no digit after the sign
                             {"1E-5E-3", "1E[-]5E-3"},  // one exponent per number
                             {"2-1E+2", "2-1E[+]2"},
                         }),
                         TextCaseName);

// The order is text, replacement, then the part to be replaced, the same as the arguments of
// ReplaceFirst. All fields have one type, so a row with two of them exchanged would still compile.
struct ReplaceCase {
  const char* s;
  const char* new_text;
  const char* old_text;
  const char* expected;
};

// An empty search text, one that does not occur and one longer than the text all leave the text as
// it was. "*2<*2" shows why only one place may change: the second "*2" must still be there for its
// own reduction.
TEST(ReplaceFirstTest, ReplacesOnlyTheFirstOccurrence) {
  const std::vector<ReplaceCase> cases = {{"1++2++3", "+", "++", "1+2++3"},
                                          {"abc", "x", "", "abc"},
                                          {"abc", "x", "d", "abc"},
                                          {"ab", "x", "abc", "ab"},
                                          {"*2<*2", "0", "*2", "0<*2"}};
  for (const ReplaceCase& c : cases) {
    EXPECT_EQ(Spelled(ReplaceFirst(Units(c.s), Units(c.new_text), Units(c.old_text))), c.expected)
        << c.s;
  }
  // No length limit.
  const Text long_text(100000, U('1'));
  // 100,000 ones, of which the first becomes "22", leave 99,999 + 2 = 100,001 units.
  EXPECT_EQ(ReplaceFirst(long_text, Units("22"), Units("1")).size(), 100001u);
}

// A calculator whose inner operations are called one at a time, recording
// the error reports they make.
class CoreTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each row, so the error flag and the list of reports start
  // afresh and one row cannot affect the next.
  CoreTest() : calc_(nullptr), core_(calc_) {
    calc_.OnError = [this](int n, std::string text) {
      errors_.push_back(std::to_string(n) + " " + text);
    };
  }

  // Must stay declared before `core_`: members are built in this order, and `core_` is constructed
  // from it. Errors raised through `core_` are read back from here.
  TTallix calc_;
  TallixCore core_;
  // One entry per OnError call, as the number, a blank and the text. The tests count the entries,
  // which shows an error that is reported twice or not at all.
  std::vector<std::string> errors_;
};

// WithParamInterface adds the parameter only. TestWithParam would bring in a second
// `testing::Test` base beside the one from CoreTest.
class FoldSignsTest : public CoreTest, public testing::WithParamInterface<TextCase> {};

TEST_P(FoldSignsTest, FoldsEveryRunOfSigns) {
  Text text = Units(GetParam().input);
  core_.FoldSigns(text);
  EXPECT_EQ(Spelled(text), GetParam().expected);
}

// Each run of signs folds by its count of minuses: an odd count gives '-', an even one '+'. So
// "1-+2-+3--4" has runs with one, one and two minuses and becomes "1-2-3+4". A parenthesis ends a
// run, which is why "2-(-3)" keeps both signs.
INSTANTIATE_TEST_SUITE_P(Texts, FoldSignsTest,
                         testing::ValuesIn(std::vector<TextCase>{{"+-+", "-"},
                                                                 {"---", "-"},
                                                                 {"----", "+"},
                                                                 {"-+", "-"},
                                                                 {"1-+2", "1-2"},
                                                                 {"2*-+3", "2*-3"},
                                                                 {"1-+2-+3--4", "1-2-3+4"},
                                                                 {"2-(-3)", "2-(-3)"}}),
                         TextCaseName);

struct NormaliseCase {
  const char* input;
  const char* expected;  // the normalised text, or "error N"
};

class NormaliseOperatorsTest : public CoreTest,
                               public testing::WithParamInterface<NormaliseCase> {};

TEST_P(NormaliseOperatorsTest, RewritesOrRejects) {
  // Takes the text and returns a new one, unlike FoldSigns. The returned text is compared only
  // when no error is flagged.
  const Text out = core_.NormaliseOperators(Units(GetParam().input));
  const std::string outcome =
      calc_.ErrorFlag() ? "error " + std::to_string(calc_.ErrorNumber()) : Spelled(out);
  EXPECT_EQ(outcome, GetParam().expected);
  EXPECT_EQ(errors_.size(), calc_.ErrorFlag() ? 1u : 0u);
}

// Sign pairs are folded once, from left to right, without another look at the result: "1---2"
// turns "--" into '+' and keeps the last '-', giving "1+-2", where FoldSigns would fold the whole
// run. A '*' is inserted only between a digit and a parenthesis or between two groups. Error 6 is
// two operators that cannot stand together, error 4 an operator against the wrong side of a
// parenthesis. In "1.E+1!+A" the '+' belongs to the exponent, so the factorial is that of 10,
// 3628800.
INSTANTIATE_TEST_SUITE_P(Texts, NormaliseOperatorsTest,
                         testing::ValuesIn(std::vector<NormaliseCase>{
                             {"12.5", "12.5"},
                             {"2(3+4)", "2*(3+4)"},
                             {"(2)3", "(2)*3"},
                             {"(2)(3)", "(2)*(3)"},
                             {"(2+3)", "(2+3)"},
                             {"A(2)", "A(2)"},
                             {"2.(3)", "2.(3)"},
                             {"3!(2)", "3!(2)"},
                             {"(2)A", "(2)A"},
                             {"2--3", "2+3"},
                             {"2-+3", "2-3"},
                             {"2+-3", "2-3"},
                             {"2++3", "2+3"},
                             {"1+-+-2", "1--2"},
                             {"1---2", "1+-2"},
                             {"2--*3", "2+*3"},
                             {"2*-3", "2*-3"},
                             {"2^-3", "2^-3"},
                             {"5%-2", "5%-2"},
                             {"2>-3", "2>-3"},
                             {"2*--3", "2*+3"},
                             {"2*/3", "error 6"},
                             {"2-*3", "error 6"},
                             {"2<=3", "error 6"},
                             {"(*2)", "error 4"},
                             {"(2*)", "error 4"},
                             {"2^)", "error 4"},
                             {"(!3)", "error 4"},
                             // Every operator that cannot follow a '(' is an invalid pair.
                             {"(^2)", "error 4"},
                             {"(/2)", "error 4"},
                             {"2+()", "error 4"},
                             {"2(*3)", "error 4"},
                             {"A", "A"},
                             {"+", "+"},
                             {"2+", "2+"},
                             {"", ""},
                             // A factorial of a number is computed at once and the pass goes on.
                             {"3!+2", "6+2"},
                             {"5!*4", "120*4"},
                             {"3!!", "6!"},
                             {"3!", "3!"},
                             {"3!2", "3!2"},
                             {"-3!+1", "~6+1"},
                             {"~3!+1", "~6+1"},
                             {"3!+-+2", "6-+2"},
                             // Split at its first operator: '.E' + '3!' is 0.
                             {".E+3!+A", "0+A"},
                             {"1.E+1!+A", "3628800+A"},
                             // Any other factorial is left to the flat reduction.
                             {"2+3!+1", "2+3!+1"},
                             {"--3!+1", "+3!+1"},
                             {"A!+1", "A!+1"},
                             {"3!+4!+1", "6+4!+1"},
                             // The own sign of a value is no operator and is never folded.
                             {"2-~3", "2-~3"},
                             {"1+~2^2", "1+~2^2"}}),
                         [](const auto& info) { return CaseName(info.index, info.param.input); });

struct ApplyCase {
  const char* operation;
  // "error N" is a failure reported through OnError, "throws CLASS" one that leaves as an
  // exception. The two are not interchangeable: "2^127" gives error 5, while "1E38*2" throws
  // EOverflow.
  const char* expected;  // the result text, "error N" or "throws CLASS"
};

class ApplyOperationTest : public CoreTest, public testing::WithParamInterface<ApplyCase> {
 protected:
  // The operation written as one text.
  Text Apply(const Text& operation) {
    const MarkedText marked(operation);
    // The sign in front goes with the left operand, so "-1^65536" is (-1)^65536 = 1. An operand
    // that is empty or no number counts as 0: "5+" gives 5, and "2+3+4" gives 2 because "3+4" is
    // not reduced here.
    const OperationParts parts = SplitOperation(marked);
    // ApplyOperation needs somewhere to put the numeric result; these tests compare the returned
    // text instead.
    Real value;
    return core_.ApplyOperation(parts.left, parts.op, parts.right, value);
  }
};

TEST_P(ApplyOperationTest, ComputesOneOperation) {
  std::string outcome;
  try {
    const Text result = Apply(Units(GetParam().operation));
    outcome = calc_.ErrorFlag() ? "error " + std::to_string(calc_.ErrorNumber()) : Spelled(result);
    if (calc_.ErrorFlag()) {
      // After a reported error no text and no value may be left over that could be taken for a
      // result.
      EXPECT_TRUE(result.empty());
      EXPECT_TRUE(calc_.Value().IsZero());
      ASSERT_EQ(errors_.size(), 1u);
    }
  } catch (const Exception& e) {
    outcome = std::string("throws ") + e.ClassName();
    // An exception passes through before anything is reported: OnError has not been called and the
    // error number is still 0.
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(calc_.ErrorNumber(), 0);
  }
  EXPECT_EQ(outcome, GetParam().expected);
}

// '^', '%' and '!' round to a whole number, halves to the even one: "2^2.5" is 2^2 = 4, "2^3.5" is
// 2^4 = 16, and "7.5%2" is 8%2 = 0. In "7%0.4" the divisor rounds to 0, hence EDivByZero. A
// factorial multiplies the unrounded value by the whole numbers below the rounded one: "3.5!" is
// 3.5*3*2 = 21. A remainder takes the sign of the left operand. 1.208925819614629E24 is read as
// 2^80, whose last three digits are 176. A power too small for the range is 0, not an error.
INSTANTIATE_TEST_SUITE_P(
    Operations, ApplyOperationTest,
    testing::ValuesIn(std::vector<ApplyCase>{{"2+3", "5"},
                                             {"2-3", "~1"},
                                             {"-2-3", "~5"},
                                             {"2*-3", "~6"},
                                             {"7/2", "3.5"},
                                             {"1/4", "0.25"},
                                             {"1/3", "0.333333333333484916"},
                                             {"3<4", "1"},
                                             {"4<3", "0"},
                                             {"4>3", "1"},
                                             {"3=3", "1"},
                                             {"3=4", "0"},
                                             {"2^3", "8"},
                                             {"2^-1", "0.5"},
                                             {"2^-2", "0.25"},
                                             {"2^0", "1"},
                                             {"0^0", "1"},
                                             {"-2^3", "~8"},
                                             {"2^2.5", "4"},
                                             {"2^3.5", "16"},
                                             {"5!", "120"},
                                             {"1!", "1"},
                                             {"-3!", "~6"},
                                             {"2.5!", "2.5"},
                                             {"3.5!", "21"},
                                             {"5!3", "120"},
                                             {"7%3", "1"},
                                             {"-7%3", "~1"},
                                             {"7%-3", "1"},
                                             {"7.5%2", "0"},
                                             {"-7", "~7"},
                                             {"", "0"},
                                             {"2+3+4", "2"},
                                             {"5+", "5"},
                                             {"2/0", "error 1"},
                                             {"2^127", "error 5"},
                                             {"34!", "error 5"},
                                             {"0.5^-127", "error 5"},
                                             {"1E38*2", "throws EOverflow"},
                                             {"7%0.4", "throws EDivByZero"},
                                             // 0! is 1; only an exact 0 changes.
                                             {"0!", "1"},
                                             {"0.4!", "0.400000000000090949"},
                                             // An exponent sign belongs to its number.
                                             {"1e-5", "9.9999999999961231E-6"},
                                             {"1E-5*2", "1.99999999999922462E-5"},
                                             // Exponents beyond 16 bits do not wrap.
                                             {"0^-1", "error 1"},
                                             {"0^-70000", "error 1"},
                                             {"2^65536", "error 5"},
                                             {"2^32768", "error 5"},
                                             {"2^-65536", "0"},
                                             {"0.5^65536", "0"},
                                             {"-1^65537", "~1"},
                                             {"-1^65536", "1"},
                                             {"1^1E30", "1"},
                                             {"2^32767", "error 5"},
                                             {"0.5^-130", "error 5"},
                                             // Remainders of whole numbers beyond 32 bits, exactly.
                                             {"1.208925819614629E24%1000", "176"},
                                             {"-1.208925819614629E24%7", "~4"},
                                             {"1000%1.208925819614629E24", "1000"},
                                             {"1.208925819614629E24%1.099511627776E12", "0"},
                                             {"4294967296%3", "1"},
                                             {"1.208925819614629E24%0.4", "throws EDivByZero"},
                                             // The factorial counter does not wrap either.
                                             {"1E30!", "error 5"},
                                             {"70000!", "error 5"}}),
    [](const auto& info) { return CaseName(info.index, info.param.operation); });

}  // namespace
}  // namespace tallix::detail
