// Calculate on parenthesis-free texts: the pending-operation test, single
// operations with their errors, and the flat reduction's level order,
// operand delimiting and exponent signs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tallix/numbers.h"
#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

// Three tables state complete outcomes, and the instantiations at the end feed them to the shared
// CalculateTableTest. BothImplementations pairs each row with the implementations that can run it.
// CheckRow then compares value, events, error flag and exception with the row, or, for repeated
// calls on one instance, with the reference doing the same. The rows copy the strings defined
// here, so these must stay above the tables to be initialized first.
const std::string kOverflow = "error 5 Overflow";
// The suffix marks an event recorded when the error flag was already set; overflow is reported
// before that and has none. Both end with the flag set, hence the `true` in their rows. Evaluate
// and Formula cannot show this order, so AnswersThenReports drops the suffix for them.
const std::string kDivideByZero = "error 1 Divide by Zero [flagged]";

// Whether an operation is pending decides between reduction and a lone operand. In "2-" the last
// character does not count, so the whole text is asked for as a name, while "*2" is reduced with
// an empty left operand and gives 0. The '-' of 1E-7 belongs to the number. 1E39 throws instead of
// reporting error 5, because reading the number already fails.
const std::vector<Row> kPendingRows = {
    {"TrailingMinusIsNoOperation",
     "2-",
     "0",
     {"get 2- refused", "error 3 Unrecognized Variable 2-"},
     true},
    {"TrailingMinusAfterASignedNumber", "-2-", "-2"},
    {"LeadingOperatorCounts", "*2", "0"},
    {"ExponentSignIsNoOperation", "1E-7", "1E-7"},
    {"ExponentSignBesideAnOperation", "1E-7*2", "2E-7"},
    {"LoneFactorialSign", "!", "0"},
    {"FactorialOfANegativeNumber", "-5!", "-120"},
    {"FactorialBeforeItsNumberIsAName",
     "!5",
     "0",
     {"get !5 refused", "error 3 Unrecognized Variable !5"},
     true},
    {"TestBeforeEachCharacterEndsTheScan", "2*3-", "6"},
    Row{"NumberBeyondRangeInTheTest", "1E39", "0"}.Throwing("EOverflow: Floating point overflow"),
};

// Exponents and remainder operands round half to even: 2^2.5 is 2^2, 2^3.5 is 2^4, and 7.5%2 is
// 8%2. A factorial keeps the fraction in its first factor: 3.5! is 3.5*3*2*1 = 21, and 2.5! is
// 2.5*1. Large exponents must not wrap: 65536 cut to 16 bits would be 0 and give 1 instead of an
// overflow. 0.5^-130 must report overflow although 0.5^130 underflows; only a base that is zero
// reports a division by zero.
const std::vector<Row> kOperationRows = {
    {"Sum", "2+3", "5"},
    {"Difference", "2-3", "-1"},
    {"LeadingSignBelongsToTheNumber", "-2-3", "-5"},
    {"SignAfterAnOperatorBelongsToTheRight", "2*-3", "-6"},
    {"Quotient", "7/2", "3.5"},
    {"QuarterQuotient", "1/4", "0.25"},
    {"InexactQuotient", "1/3", "0.333333333333484916"},
    {"LessTrue", "3<4", "1"},
    {"LessFalse", "4<3", "0"},
    {"GreaterTrue", "4>3", "1"},
    {"EqualTrue", "3=3", "1"},
    {"EqualFalse", "3=4", "0"},
    {"Power", "2^3", "8"},
    {"NegativePower", "2^-1", "0.5"},
    {"NegativePowerTwo", "2^-2", "0.25"},
    {"PowerZero", "2^0", "1"},
    {"ZeroPowerZero", "0^0", "1"},
    {"PowerOfANegativeNumber", "-2^3", "-8"},
    {"FractionalExponentRoundsDown", "2^2.5", "4"},
    {"FractionalExponentRoundsUp", "2^3.5", "16"},
    {"Factorial", "5!", "120"},
    {"FactorialOne", "1!", "1"},
    {"FactorialZeroIsOne", "0!", "1"},
    {"FactorialOfAFractionNearZero", "0.4!", "0.4"},
    {"FactorialNegative", "-3!", "-6"},
    {"FactorialOfAFractionRoundedDown", "2.5!", "2.5"},
    {"FactorialOfAFractionRoundedUp", "3.5!", "21"},
    {"FactorialIgnoresItsRightOperand", "5!3*1", "120"},
    {"Remainder", "7%3", "1"},
    {"RemainderTakesTheDividendsSign", "-7%3", "-1"},
    {"RemainderIgnoresTheDivisorsSign", "7%-3", "1"},
    {"RemainderOperandsRoundToEven", "7.5%2", "0"},
    {"RemainderBeyond32Bits", "10000000000%3", "1"},
    {"RemainderOfALargeDividend", "2^40%1000000000000", "99511627776"},
    {"RemainderOfPowersOfTwo", "2^100%3", "1"},
    {"RemainderOfANegativeLargeDividend", "-(2^64)%10", "-6"},
    {"RemainderOfAnEvenLargerPair", "2^100%2^99", "0"},
    {"DivideByZero", "2/0", "0", {kDivideByZero}, true},
    {"DivideByZeroThenMore", "2/0+1", "0", {kDivideByZero}, true},
    {"ZeroToANegativePower", "0^-1", "0", {kDivideByZero}, true},
    {"ZeroToALargeNegativePower", "0^-40000", "0", {kDivideByZero}, true},
    {"PowerOverflow", "2^127", "0", {kOverflow}, true},
    {"ReciprocalOverflow", "0.5^-127", "0", {kOverflow}, true},
    {"UnderflowThenReciprocalOverflows", "0.5^-130", "0", {kOverflow}, true},
    {"FactorialOverflow", "34!", "0", {kOverflow}, true},
    {"FactorialOverflowInASum", "1+34!", "0", {kOverflow}, true},
    {"ExponentBeyond16Bits", "2^65536", "0", {kOverflow}, true},
    {"ExponentJustBeyond16BitRange", "2^32768", "0", {kOverflow}, true},
    {"LargeNegativeExponentUnderflows", "2^-32768", "0"},
    {"LargeExponentOfOne", "1^65536", "1"},
    {"LargeOddExponentKeepsTheSign", "(-1)^32769", "-1"},
    {"LargeEvenExponentDropsTheSign", "(-1)^32768", "1"},
    {"LargeExponentOfAFractionUnderflows", "0.5^40000", "0"},
    {"LargeNegativeExponentOfAFractionOverflows", "0.5^-40000", "0", {kOverflow}, true},
    {"LargeFactorialCounterOverflows", "100000!", "0", {kOverflow}, true},
    {"FactorialOfAVariableOverflows", "A!", "0", {"get A ok", kOverflow}, true},
};

// Each result is written back into the text before the next operation is sought, so an operand may
// be a number such as 3E-5 whose sign must not be taken for a difference. Factorial shares the
// product level and goes left to right: 2*3! is 6! = 720. A sign at the start belongs to the base,
// so -2^2 is 4, but in 3*-2^2 the power takes only 2^2 and the result is -12.
const std::vector<Row> kFlatRows = {
    {"ProductBeforeSum", "2+3*4", "14"},
    {"MixedLevels", "2*3+4*5-6/2", "23"},
    {"DifferencesLeftToRight", "2-3-4", "-5"},
    {"DifferencesLeftToRightAgain", "4-2-1", "1"},
    {"QuotientsLeftToRight", "8/2/2", "2"},
    {"PowersLeftToRight", "2^3^2", "64"},
    {"SignedExponentThenPower", "2^-1^2", "0.25"},
    {"FactorialSharesTheProductLevel", "2*3!", "720"},
    {"FactorialBeforeSum", "2+3!", "8"},
    {"FactorialAfterPower", "2^3!", "40320"},
    {"FactorialInADifference", "10-2*3!", "-710"},
    {"ComparisonLast", "1+2=3", "1"},
    {"ComparisonsLeftToRight", "1<2<3", "1"},
    {"ComparisonThenEqual", "2<3=1", "1"},
    {"LeadingSignIsSquared", "-2^2", "4"},
    {"PowerBeforeDifference", "3-2^2", "-1"},
    {"TypedSignIsNotSquared", "3*-2^2", "-12"},
    {"NegativeFirstTerm", "-5+3", "-2"},
    {"TrailingOperatorUsesTheLastValue", "2+3*", "2"},
    {"FactorialSpanTakesTheFollowingCharacters", "3!2+1", "7"},
    {"ExponentSignInAnOperand", "1E-5+1", "1.00001"},
    {"ExponentSignInAWrittenBackValue", "0.00001*3+1", "1.00003"},
    {"QuotientWrittenWithAnExponent", "1/100000+1", "1.00001"},
    {"ExponentSignOnTheRight", "2*1E-3", "0.002"},
    {"UppercaseAndLowercaseExponent", "1e-3+1E+3", "1000.001"},
    {"HexadecimalExponentWithSign", "1E-$1*10", "1"},
    {"ExponentWithoutSign", "1E5+1", "100001"},
    {"NameBeforeAnExponentIsSplit",
     "x1E-3",
     "0",
     {"get x1E refused", "error 3 Unrecognized Variable x1E"},
     true},
    {"SignAfterAnExponentLetterWithoutDigits",
     "E-3",
     "0",
     {"get E refused", "error 3 Unrecognized Variable E"},
     true},
    {"LoneSignOnTheRightStopsSilently", "5*-", "0", {}, true},
    {"UnknownOnTheLeft", "B*2", "0", {"get B refused", "error 3 Unrecognized Variable B"}, true},
    {"UnknownOnTheRight", "2*B", "0", {"get B refused", "error 3 Unrecognized Variable B"}, true},
    {"NegatedVariableOnTheLeft", "-A*2", "-200", {"get A ok"}},
    {"FirstOccurrenceOfASpanWithoutLeftOperand", "(*3+5-*3)", "5"},
    // The span '1E-' of the last operation also occurs inside the number
    // '1E-5', whose '-' is an exponent sign; the span's own place is rewritten, not the same text
    // inside 1E-5.
    Row{"SpanRewrittenInPlaceNotInsideAnEarlierNumber", "1E-5<1E-", "1", {"get 1E ok"}}.WithHost(
        Host{.variables = {{"1E", RealFromDouble(100)}}}),
};

// RowName builds the test name from the row's name and the implementation, so names must be unique
// within a table and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(Pending, CalculateTableTest, BothImplementations(kPendingRows), RowName);

// No row here sets a `before` list or its own host, so each one runs in all seven ways, Evaluate
// and Formula included.
INSTANTIATE_TEST_SUITE_P(Operation, CalculateTableTest, BothImplementations(kOperationRows),
                         RowName);

// The prefix must differ from those of the other tables, since they all instantiate the same
// suite.
INSTANTIATE_TEST_SUITE_P(Flat, CalculateTableTest, BothImplementations(kFlatRows), RowName);

}  // namespace
}  // namespace tallix::testing
