// Calculate on texts with groups and signs: sign folding, group values and
// the sign they keep, signs after comparisons, and factorials followed by
// another operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

// A is 100 in these tables: NegativeNameGroupSquared squares -100 and doubles the result to get
// 20000. A run of signs folds by its count of minuses, so "1+-+2" has one and gives 1-2 = -1,
// while "1----2" has four and gives 3. A group's sign stays part of a power's base, so "2*(-3)^2"
// is 2*9 = 18, but it stands outside a factorial, so "(-3)!+1" is -6+1 = -5. A group beside a
// letter is joined to it as text, which is why "A(-2)" asks for the single name "A-2".
const std::vector<Row> kGroupRows = {
    {"SignRunOfThree", "1+-+2", "-1"},
    {"SignRunsEverywhere", "1-+2-+3--4", "0"},
    {"SignRunAfterAnOperator", "2*-+3", "-6"},
    {"EvenRunIsPlus", "1----2", "3"},
    {"GroupInAProduct", "2*(3+4)", "14"},
    {"NestedGroups", "((2+3)*4)", "20"},
    {"TwoGroups", "(2+3)*(4+5)", "45"},
    {"EmptyGroup", "()", "0"},
    {"EmptyGroupInASum", "2+()", "2"},
    {"EmptyGroupNested", "(())", "0"},
    {"NoOperatorIsPutAroundAValue", "2*(3)+1", "7"},
    {"SubtractANegativeGroup", "2-(-3)", "5"},
    {"MultiplyANegativeGroup", "2*(-3)", "-6"},
    {"FoldedWithoutGroups", "1--2", "3"},
    {"NegativeGroupSquared", "1+(-2)^2", "5"},
    {"NegativeGroupSquaredInAProduct", "2*(-3)^2", "18"},
    {"NegativeGroupSquaredInADifference", "10-(-2)^2", "6"},
    {"NegativeGroupCubed", "(-2)^3", "-8"},
    {"NegatedNegativeGroup", "(-(-2)+1)", "3"},
    {"ThreeNegations", "(1-(-(-2)))", "-1"},
    {"DoubleNegationInAProduct", "(2*(-(-3)))", "6"},
    {"NegativeGroupFactorial", "(-3)!+1", "-5"},
    {"NegativeNameGroupSquared", "2*(-A)^2", "20000", {"get A ok"}},
    {"NegatedGroupOfANegativeNumber", "-(-5)", "5"},
    {"PlusGroupLosesItsPlus", "2*(+3)", "6"},
    {"ResultOfAnOperationKeepsItsSign", "(1-3)^2", "4"},
    {"NegativeResultThenTrailingOperator", "1-2-", "-1"},
    {"PositiveResultThenTrailingOperator", "1+2-", "3"},
    {"NegativeGroupThenTrailingOperator",
     "(-5)+",
     "0",
     {"get 5+ refused", "error 3 Unrecognized Variable 5+"},
     true},
    {"PositiveGroupThenTrailingOperator",
     "(5)+",
     "0",
     {"get 5+ refused", "error 3 Unrecognized Variable 5+"},
     true},
    {"NegativeGroupInsideAName",
     "A(-2)",
     "0",
     {"get A-2 refused", "error 3 Unrecognized Variable A-2"},
     true},
    {"NegativeGroupAfterAnExponentLetter",
     "1E(-5)",
     "0",
     {"get 1E-5 refused", "error 3 Unrecognized Variable 1E-5"},
     true},
    {"LoneSignGroup", "(-)", "0", {"get - refused", "error 3 Unrecognized Variable -"}, true},
    {"NegativeValueWrittenBackWithAnExponent", "(0-1/100000)*2+1", "0.99998"},
    {"ErrorInAGroupKeepsItsInside", "(1/0)+2", "0", {"error 1 Divide by Zero [flagged]"}, true},
    {"VariableInAGroup", "(A*2)-(A)", "100", {"get A ok", "get A ok"}},
};

// A comparison gives 1 or 0 and is worked out after the sums on its right, with a sign after it
// belonging to the first value there. In "0<-2+3" the right side is -2+3 = 1, and 0<1 gives 1;
// comparing first would leave 0+3 = 3. "5<-2-3*-1" likewise compares 5 with -2+3 = 1 and gives 0.
// A comparison with nothing on its left is asked for as a name, and "5<-" ends with the last field
// true although its event list is empty.
const std::vector<Row> kComparisonSignRows = {
    {"LessThanNegative", "5<-3", "0"},
    {"EqualToNegative", "5=-3", "0"},
    {"GreaterThanNegative", "5>-3", "1"},
    {"LessThanPlus", "5<+3", "0"},
    {"SignJoinsTheFollowingSum", "0<-2+3", "1"},
    {"DifferenceAfterAComparison", "1<2-5", "0"},
    {"SignJoinsTheFollowingDifference", "5<-2-3*-1", "0"},
    {"NegativeProductAfterAComparisonSign", "1<-2*-3", "1"},
    {"ComparisonSignWithAnExponent", "0<-1E-5+1", "1"},
    {"ComparisonAtTheStartIsAName",
     "<-2+1",
     "0",
     {"get < refused", "error 3 Unrecognized Variable <"},
     true},
    {"OperatorAtTheStartIsAName",
     "/-2+1",
     "0",
     {"get / refused", "error 3 Unrecognized Variable /"},
     true},
    {"TrailingComparisonSign", "5<-", "0", {}, true},
};

const std::vector<Row> kFactorialRows = {
    {"FactorialThenSum", "3!+2", "8"},
    {"FactorialThenProduct", "5!*4", "480"},
    {"FactorialTwice", "3!!", "720"},
    {"FactorialAlone", "3!", "6"},
    {"FactorialWithDigitsAfterIsAName",
     "3!2",
     "0",
     {"get 3!2 refused", "error 3 Unrecognized Variable 3!2"},
     true},
    {"FactorialAfterASum", "2+3!+1", "9"},
    {"FactorialAfterAProduct", "2*3!+1", "721"},
    {"FactorialAfterAPower", "2^3!+1", "40321"},
    {"FactorialInAGroup", "(3!+1)", "7"},
    {"FactorialInAGroupDifference", "(3!-2)", "4"},
    {"TwoFactorials", "3!+4!+1", "31"},
    {"FactorialBetweenProducts", "2*3!*4", "2880"},
    {"FactorialAfterASignRun", "--3!+1", "7"},
    {"FactorialOfANameIsAsked", "A!+1", "0", {"get A ok", "error 5 Overflow"}, true},
    // The text through the '!' splits at its first operator: after a '.E'
    // with no digit the sign is one, so '.E+3!' is '.E' plus '3!', 0 + 0.
    {"FactorialAfterAnExponentWithoutDigits", ".E+3!+A", "100", {"get A ok"}},
    {"FactorialAfterANegativeExponentWithoutDigits", ".E-5!+1", "1"},
    {"FactorialAfterAZeroExponentWithoutDigits", ".E+0!*5", "0"},
    {"FactorialAfterASignedExponentWithoutDigits", "-.e-$A!+1", "1"},
    {"FactorialAfterAnExponentWithADigit", "1.E+1!-3628800", "0"},
    {"FactorialThenTrailingOperator", "2*3!-", "720"},
    {"FactorialOverflowThenMissingOperator",
     "40!+*2",
     "0",
     {"error 5 Overflow", "error 6 Missing Operator [flagged]"},
     true},
    {"FactorialOfZeroThenSum", "0!+1", "2"},
    Row{"FactorialOfANumberBeyondRange", "1E39!+1", "0"}.Throwing(
        "EOverflow: Floating point overflow"),
};

// A group whose inside is signs followed by an operator holds no value whose
// sign could be kept: it goes back as typed, and the normaliser sees the
// signs and the operator together. Signs before a value, a name or a kept
// inside still combine.
const std::vector<Row> kSignsBeforeAnOperatorRows = {
    {"PlusBeforeAProduct", "(+*2)", "0", {"error 6 Missing Operator"}, true},
    {"MinusBeforeAProduct", "(-*2)", "0", {"error 6 Missing Operator"}, true},
    // Without the rule the factorial of the group's text gave 1.
    {"AfterAPointThenFactorial", "1.(+*0)!", "0", {"error 6 Missing Operator"}, true},
    // '+-' folds to '-', which leaves '-*' to the flat reduction.
    {"AfterASum", "1+(-*2)", "1"},
    {"FoldedRunBeforeAProduct", "(--*2)", "0", {"error 6 Missing Operator"}, true},
    {"BeforeAPowerInAProduct", "2*(-^3)", "0", {"error 6 Missing Operator"}, true},
    {"BeforeAFactorial", "(-!2)", "0", {"error 6 Missing Operator"}, true},
    {"BeforeAComparison", "(+<1)", "0", {"error 6 Missing Operator"}, true},
    {"NestedTwice", "((-*2))", "0", {"error 6 Missing Operator"}, true},
    {"AfterAnImplicitProduct", "5(-*2)", "0", {"error 6 Missing Operator"}, true},
    // After a kept group the rest of the pass holds the text differently.
    {"AfterAKeptGroup", "(A)+(-*2)", "100", {"get A ok"}},
    {"SignBeforeANameCombines", "(-A)", "-100", {"get A ok"}},
    {"SignBeforeAKeptInsideCombines",
     "(-(-q-1))",
     "0",
     {"get q refused", "error 3 Unrecognized Variable q", "get q refused [flagged]",
      "error 3 Unrecognized Variable q [flagged]"},
     true},
};

// Parenthesised texts that would be invalid pairs for the normaliser never
// reach it: their groups are gone by then.
const std::vector<Row> kInvalidPairRows = {
    {"OperatorFirstInAGroup", "(*2)", "0"},
    {"OperatorLastInAGroup",
     "(2*)",
     "0",
     {"get 2* refused", "error 3 Unrecognized Variable 2*"},
     true},
    {"FactorialFirstInAGroup",
     "(!3)",
     "0",
     {"get !3 refused", "error 3 Unrecognized Variable !3"},
     true},
    {"PowerBeforeAClose",
     "(2^)",
     "0",
     {"get 2^ refused", "error 3 Unrecognized Variable 2^"},
     true},
};

// GoogleTest evaluates the table expression when it registers the parameterised tests, after
// static initialisation, so the vectors above are already filled. Names must be unique within one
// instantiation and hold only letters, digits and underscores, so a new row needs a name of its
// own.
INSTANTIATE_TEST_SUITE_P(Group, CalculateTableTest, BothImplementations(kGroupRows), RowName);

// "(-(-q-1))" lists the question for q and its error twice, the second pair marked [flagged], so a
// change that asks a refused name only once alters this row.
INSTANTIATE_TEST_SUITE_P(SignsBeforeAnOperator, CalculateTableTest,
                         BothImplementations(kSignsBeforeAnOperatorRows), RowName);

INSTANTIATE_TEST_SUITE_P(ComparisonSign, CalculateTableTest,
                         BothImplementations(kComparisonSignRows), RowName);

// The row that throws goes through the same suite as the others, so its expectation has to travel
// inside the Row.
INSTANTIATE_TEST_SUITE_P(Factorial, CalculateTableTest, BothImplementations(kFactorialRows),
                         RowName);

// "(*2)" gives 0 with no event here, while "(+*2)" in the table of signs before an operator
// reports error 6: the leading sign alone decides between the two outcomes.
INSTANTIATE_TEST_SUITE_P(InvalidPair, CalculateTableTest, BothImplementations(kInvalidPairRows),
                         RowName);

}  // namespace
}  // namespace tallix::testing
