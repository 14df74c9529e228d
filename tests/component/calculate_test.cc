// Calculate from the host's side: cleaning, the balance test, the driver's
// steps, lone names, hosts that answer in different ways, and what leaves
// the call as an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tallix/numbers.h"
#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

// Tables of expressions, hosts and expected outcomes run through the shared CalculateTableTest,
// covering what a caller can observe. Rows may replace the host, calculate other texts first on
// the same instance, or expect an exception. CheckRow removes the "messages" events before it
// compares, so a second suite at the end counts them separately, running the component and the
// reference directly.
const std::string kLongName = "N" + std::string(300, 'q');

// Joins `terms` ones with '+', so the value equals the count: LongSum(200) is 399 characters long
// and gives 200. A count below 1 still returns "1".
std::string LongSum(int terms) {
  std::string s = "1";
  for (int i = 1; i < terms; ++i) s += "+1";
  return s;
}

// CheckRow sets '.' as decimal point and ',' as thousands separator, so "1,5" becomes 15; a tab is
// not stripped and ends up in a name. Parentheses are checked for order as well as count, before
// any name is asked for. A success clears the flag but keeps the last error number and text, which
// LastError states. Rows that throw leave `failed` false. Strings with a NUL byte need an explicit
// length, or they would end at that byte; 15 and 33 count the event text including the three-byte
// name.
const std::vector<Row> kInterfaceRows = {
    {"Empty", "", "0"},
    {"OnlyBlanksLeaveAnEmptyExpression", "   ", "0"},
    Row{"BlanksAreRemovedFromExpression", "1 + 2 * 3", "7"}.After("1+2*3"),
    Row{"ThousandsSeparatorIsRemoved", "1,000", "1000"}.After("1000"),
    Row{"ThousandsSeparatorInsideAFraction", "1,5", "15"}.After("15"),
    {"OnlyBlankAndSeparatorAreStripped",
     "1\t+2",
     "0",
     {"get 1\t refused", "error 3 Unrecognized Variable 1\t"},
     true},
    {"MissingClosingParenthesis", "(1+2", "0", {"error 2 Unbalanced parentheses"}, true},
    {"CloseBeforeOpen", ")1+2(", "0", {"error 2 Unbalanced parentheses"}, true},
    {"CloseBeforeOpenInside", "1)+(2", "0", {"error 2 Unbalanced parentheses"}, true},
    {"BalancedCountsButOutOfOrderAtEnd", "(1+2))(", "0", {"error 2 Unbalanced parentheses"}, true},
    {"UnbalancedAsksNothing", "(A", "0", {"error 2 Unbalanced parentheses"}, true},
    {"Number", "5", "5"},
    {"NumberWithTrailingPoint", "5.", "5"},
    Row{"LoneNameSupplied", "x", "7", {"get x ok"}}.WithHost(
        Host{.variables = {{"x", RealFromDouble(7)}}}),
    {"LoneNameRefused", "x", "0", {"get x refused", "error 3 Unrecognized Variable x"}, true},
    {"LoneNameWithoutHandler",
     "x",
     "0",
     {"error 4 Invalid expression"},
     true,
     HostWithoutHandler()},
    Row{"SuccessKeepsEarlierReport", "2+3", "5"}.Before({"1/0"}).LastError(1, "Divide by Zero"),
    Row{"SuccessClearsErrorFlag", "2", "2"}.Before({"5*-"}),
    {"LongNameIsNotCut",
     kLongName,
     "0",
     {"get " + kLongName + " refused", "error 3 Unrecognized Variable " + kLongName},
     true},
    {"LongExpressionIsNotCut", LongSum(200), "200"},
    Row{"NumberBeyondRealRange", "1e99", "0"}.Throwing("EOverflow: Floating point overflow"),
    Row{"NumberBeyondRealRangeInAnOperation", "1E39+1", "0"}.Throwing(
        "EOverflow: Floating point overflow"),
    Row{"ProductBeyondRealRange", "1E38*2", "0"}.Throwing("EOverflow: Floating point overflow"),
    Row{"RemainderByZero", "7%0.4", "0"}.Throwing("EDivByZero: Division by zero"),
    Row{"RemainderByZeroAfterAVariable", "A%0", "0", {"get A ok"}}.Throwing(
        "EDivByZero: Division by zero"),
    {"ArbitraryBytesFormAName",
     std::string("\xff~\x01", 3),
     "0",
     {std::string("get \xff~\x01 refused", 15),
      std::string("error 3 Unrecognized Variable \xff~\x01", 33)},
     true},
    {"NulByteIsPartOfAName",
     std::string("A\0B", 3),
     "0",
     {std::string("get A\0B refused", 15), std::string("error 3 Unrecognized Variable A\0B", 33)},
     true},
};

// A product is implied between a digit and a group, a group and a digit, or two groups. Elsewhere
// the group's value simply joins the text: "2.(3)" becomes 2.3 and "A(2)" asks for A2. A sign may
// follow an operator, but "2-*3" and "2<=3" lack an operand between two operators and give error
// 6. After an error in one group, later groups still ask for their names and the operator check
// still runs, but the remaining arithmetic is not done.
const std::vector<Row> kDriverRows = {
    {"SignedNumberIsReturnedAsIs", "+5", "5"},
    {"Decimal", "12.5", "12.5"},
    {"TrailingPointAfterAnOperation", "2+3.", "5"},
    {"LonePointIsInvalid", ".", "0", {"error 4 Invalid expression"}, true},
    {"ImplicitProductOfGroups", "(2)(3)", "6"},
    {"ImplicitProductDigitGroup", "2(3)", "6"},
    {"ImplicitProductGroupDigit", "(2)3", "6"},
    {"ImplicitProductThreeFactors", "2(3)(4)", "24"},
    {"EmptyGroupAfterADigit", "5()", "0"},
    {"PointBeforeAGroupGetsNoProduct", "2.(3)", "2.3"},
    {"LetterBeforeAGroupJoinsTheName",
     "A(2)",
     "0",
     {"get A2 refused", "error 3 Unrecognized Variable A2"},
     true},
    {"GroupAlone", "(2+3)", "5"},
    {"NameInAGroup", "(A)", "100", {"get A ok"}},
    {"Name", "A", "100", {"get A ok"}},
    {"NegatedName", "-A", "-100", {"get A ok"}},
    {"PlusName", "+A", "100", {"get A ok"}},
    {"LoneSignIsAName", "-", "0", {"get - refused", "error 3 Unrecognized Variable -"}, true},
    {"LonePlusIsAName", "+", "0", {"get + refused", "error 3 Unrecognized Variable +"}, true},
    {"TrailingOperatorMakesAName",
     "5+",
     "0",
     {"get 5+ refused", "error 3 Unrecognized Variable 5+"},
     true},
    {"TrailingOperatorWithoutHandler",
     "5+",
     "0",
     {"error 4 Invalid expression"},
     true,
     HostWithoutHandler()},
    {"MissingOperator", "2*/3", "0", {"error 6 Missing Operator"}, true},
    {"MissingOperatorSignFirst", "2-*3", "0", {"error 6 Missing Operator"}, true},
    {"TwoCharacterComparisonIsMissingOperator", "2<=3", "0", {"error 6 Missing Operator"}, true},
    {"ErrorInAGroupStopsBeforeTheFlatReduction",
     "(1/0)+2",
     "0",
     {"error 1 Divide by Zero [flagged]"},
     true},
    {"NormaliserRunsAfterAnErrorInAGroup",
     "(1/0)*/2",
     "0",
     {"error 1 Divide by Zero [flagged]", "error 6 Missing Operator [flagged]"},
     true},
    {"LaterGroupsStillAskForVariables",
     "(1/0)+(B*2)",
     "0",
     {"error 1 Divide by Zero [flagged]", "get B refused [flagged]",
      "error 3 Unrecognized Variable B [flagged]"},
     true},
    {"LaterGroupAcceptedVariableThenStops",
     "(1/0)+(A*2)",
     "0",
     {"error 1 Divide by Zero [flagged]", "get A ok [flagged]"},
     true},
    {"LaterOperationsReportNothingMore",
     "(B*2)+(1/0)",
     "0",
     {"get B refused", "error 3 Unrecognized Variable B"},
     true},
};

// LazyHost accepts an unknown name without giving a value, so the slot keeps what the previous
// answer wrote: in A+B, B also reads 100 and the sum is 200. The slot starts at 0 and survives
// from one call to the next. Without a handler, a name inside an operation gives error 3, whereas
// a lone name gives error 4. A sign is applied to the value received: with A at -5, -A+1 is 6.
const std::vector<Row> kHostRows = {
    {"NameInsideAnOperation", "A*2+1", "201", {"get A ok"}},
    {"LeftOperandIsAskedFirst",
     "B+C",
     "0",
     {"get B refused", "error 3 Unrecognized Variable B"},
     true},
    Row{"BothOperandsAskedInOrder", "B*C", "0", {"get B ok", "get C ok"}}.WithHost(LazyHost()),
    Row{"AcceptWithoutValueGivesTheSlotsValue", "A+B", "200", {"get A ok", "get B ok"}}.WithHost(
        LazyHost()),
    Row{"SlotStartsAtZero", "B*2+1", "1", {"get B ok"}}.WithHost(LazyHost()),
    Row{"SlotKeepsItsValueAcrossCalls", "B*2", "200", {"get B ok"}}
        .WithHost(LazyHost())
        .Before({"A"}),
    Row{"LoneNameAcceptedWithoutValue", "-B", "-100", {"get B ok"}}
        .WithHost(LazyHost())
        .Before({"A"}),
    {"NameWithoutHandlerInAnOperation",
     "B*2",
     "0",
     {"error 3 Unrecognized Variable B"},
     true,
     HostWithoutHandler()},
    {"NameWithoutHandlerOnTheRight",
     "2*B",
     "0",
     {"error 3 Unrecognized Variable B"},
     true,
     HostWithoutHandler()},
    Row{"NegativeValueNegated", "-A+1", "6", {"get A ok"}}.WithHost(NegativeAHost()),
    Row{"NegativeValueWithPlus", "2*+A", "-10", {"get A ok"}}.WithHost(NegativeAHost()),
    {"QuotientOfAName", "A/3", "33.3333333333139308", {"get A ok"}},
    {"SameNameAskedEveryTime", "A+A", "200", {"get A ok", "get A ok"}},
};

// The row with a `before` list or without a handler is left out for Evaluate and Formula, which
// start fresh and always answer.
INSTANTIATE_TEST_SUITE_P(Interface, CalculateTableTest, BothImplementations(kInterfaceRows),
                         RowName);

INSTANTIATE_TEST_SUITE_P(Driver, CalculateTableTest, BothImplementations(kDriverRows), RowName);

// Rows using LazyHost or HostWithoutHandler run in five ways only, because EvaluateCanRun rejects
// them.
INSTANTIATE_TEST_SUITE_P(Host, CalculateTableTest, BothImplementations(kHostRows), RowName);

// The host's message hook runs once for every flat reduction that reaches
// its end, and for no other.
struct MessagesRow {
  // Becomes part of the test name, so it must be unique among these rows and hold only letters and
  // digits.
  const char* name;
  std::string expression;
  // Expected "messages" events over the whole call, groups included.
  int count;
};

// Without this overload, which must stay in the namespace of MessagesRow to be found, gtest would
// print the struct as raw bytes.
void PrintTo(const MessagesRow& row, std::ostream* os) { *os << row.name; }

// Groups count separately from the text around them: (2+3)*(4+5) reduces 2+3, 4+5 and then 5*9,
// which makes three. In "(2+3)" the remaining 5 needs no further reduction, so the count stays at
// one. "B*2" stops at the refused name before its reduction ends.
const std::vector<MessagesRow> kMessagesRows = {
    {"NumberNeedsNoReduction", "5", 0},
    {"OneFlatReduction", "2+3", 1},
    {"GroupWithoutOperationReturnsEarly", "(5)", 0},
    {"GroupThenNumber", "(2+3)", 1},
    {"TwoGroupsAndTheRest", "(2+3)*(4+5)", 3},
    {"StoppedReductionDoesNotYield", "B*2", 0},
    {"LoneName", "A", 0},
};

class CalculateMessagesTest : public ::testing::TestWithParam<std::tuple<MessagesRow, Impl>> {};

TEST_P(CalculateMessagesTest, HookRunsOncePerFinishedFlatReduction) {
  const auto& [row, impl] = GetParam();
  // Any Impl other than kTallix runs the reference, so adding a value to the instantiation also
  // needs a branch here and in the name generator.
  const Outcome o = impl == Impl::kTallix ? RunTallix(row.expression, StandardHost())
                                          : RunReference(row.expression, StandardHost());
  EXPECT_EQ(std::count(o.events.begin(), o.events.end(), "messages"), row.count);
}

// Combine pairs the seven rows with both implementations, giving 14 tests.
INSTANTIATE_TEST_SUITE_P(Rows, CalculateMessagesTest,
                         ::testing::Combine(::testing::ValuesIn(kMessagesRows),
                                            ::testing::Values(Impl::kTallix, Impl::kReference)),
                         [](const auto& info) {
                           // std::get is needed here because the comma in a structured binding's
                           // brackets would split the macro's arguments.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Impl::kTallix ? "_Tallix"
                                                                            : "_Reference");
                         });

}  // namespace
}  // namespace tallix::testing
