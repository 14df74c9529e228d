// Runs the tallix program as a process: its arguments, standard input and
// output, the JSON trace and its exit status.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_case.h"
#include "run_program.h"
#include "tests/support/hostile_texts.h"

namespace tallix::testing {
namespace {

using Args = std::vector<std::string>;

// Checks the program from outside, by comparing what a run writes and returns with the text
// spelled out here. Rows of RunCase go through one TEST_P that compares both output streams and
// the exit status exactly, so a new behaviour usually needs a new row and no new code. The help
// text and the default work bound have tests of their own with looser checks, because their output
// is long. One test keeps a process open and reads answers between questions. The last group
// parses the JSON trace and turns its text back into the bytes that were sent.
constexpr const char* kTryHelp = "Try 'tallix --help' for more information.\n";

// One body serves the four RunTest tables below. The comparisons are whole and exact, so an extra
// blank, a missing line feed or an unexpected warning fails the row. They are EXPECTs, so a broken
// row shows its output, its errors and its exit status together.
TEST_P(RunTest, WritesExactlyThisAndExits) {
  const RunCase& c = GetParam();
  const ProgramResult result = RunTallix(c.args, c.input);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  // The tables use three statuses: 0 when the run went well, 1 when at least one expression
  // failed, and 2 when the command line was refused before anything was calculated.
  EXPECT_EQ(result.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"Empty", {""}, "", "0\n", "", 0},
        {"Product", {"2*(3+4)^2"}, "", "98\n", "", 0},
        // One calculator for all arguments, one line each, in order.
        {"EachArgumentItsLine", {"1+2", "3*4", "0"}, "", "3\n12\n0\n", "", 0},
        {"Define", {"-D", "A=100", "A*2"}, "", "200\n", "", 0},
        {"DefineLongForm", {"--define=A=100", "A"}, "", "100\n", "", 0},
        {"DefineAttached", {"-DA=2", "A^3"}, "", "8\n", "", 0},
        {"LaterDefineWins", {"-D", "A=1", "-D", "A=2", "A"}, "", "2\n", "", 0},
        {"DefineReadsSignsAndPoints", {"-D", "B=-2.5", "B*2"}, "", "-5\n", "", 0},
        // Blanks before and after the value alike.
        {"DefineValueBlanksAround",
         {"-D", "A= 5", "-D", "B=5 ", "-D", "C= 5 ", "A+B+C"},
         "",
         "15\n",
         "",
         0},
        {"DefinedNamesAreCaseSensitive",
         {"-D", "A=100", "a"},
         "",
         "0\n",
         "tallix: argument 1: error 3: Unrecognized Variable a\n",
         1},
        // A lone name is refused by the program's handler (error 3), not left
        // unasked (which would end in error 4).
        {"UnknownLoneName",
         {"x"},
         "",
         "0\n",
         "tallix: argument 1: error 3: Unrecognized Variable x\n",
         1},
        {"DefaultPrecisionIsTwelve",
         {"1/3", "2^40"},
         "",
         "0.333333333333\n1.09951162778E12\n",
         "",
         0},
        {"Precision", {"-p", "4", "1/3"}, "", "0.3333\n", "", 0},
        {"PrecisionEighteen",
         {"--precision=18", "-D", "A=100", "A/3"},
         "",
         "33.3333333333139308\n",
         "",
         0},
        {"DecimalSeparatorOnlyInTheValue", {"--decimal", ",", "1/2"}, "", "0,5\n", "", 0},
        {"ThousandsSeparatorRemoved", {"--thousands", ".", "2.5"}, "", "25\n", "", 0},
        {"CLocaleThousandsIsComma", {"1,000"}, "", "1000\n", "", 0},
        // After an error the value 0 holds the line and the next expression runs.
        {"ErrorThenNext",
         {"1/0", "2+2"},
         "",
         "0\n4\n",
         "tallix: argument 1: error 1: Divide by Zero\n",
         1},
        {"TwoReportsOneLine",
         {"(1/0)*/2"},
         "",
         "0\n",
         "tallix: argument 1: error 1: Divide by Zero\n"
         "tallix: argument 1: error 6: Missing Operator\n",
         1},
        {"Unbalanced",
         {"(1+2"},
         "",
         "0\n",
         "tallix: argument 1: error 2: Unbalanced parentheses\n",
         1},
        {"OverflowException",
         {"1e99", "1"},
         "",
         "0\n1\n",
         "tallix: argument 1: Floating point overflow.\n",
         1},
        {"RemainderByZeroException",
         {"7%0.4"},
         "",
         "0\n",
         "tallix: argument 1: Division by zero.\n",
         1},
        {"DoubleDashThenMinus",
         {"--", "-2^2", "-p"},
         "",
         "4\n0\n",
         "tallix: argument 2: error 3: Unrecognized Variable p\n",
         1},
        // A '-' and a digit is no option, so a negative number needs no '--'.
        {"MinusDigitIsAnExpression", {"-3+4"}, "", "1\n", "", 0},
        // '-' and a digit, '.' or '(' starts an expression, never an option.
        {"MinusParenthesisIsAnExpression", {"-(2+3)*4"}, "", "-20\n", "", 0},
        {"MinusPointIsAnExpression", {"-.5*2"}, "", "-1\n", "", 0},
        {"NegativeAfterNames",
         {"a", "b", "-(2+3)*4"},
         "",
         "0\n0\n-20\n",
         "tallix: argument 1: error 3: Unrecognized Variable a\n"
         "tallix: argument 2: error 3: Unrecognized Variable b\n",
         1},
        {"OptionsStayOptions",
         {"-p", "4", "-1/3", "--decimal", ",", "-2"},
         "",
         "-0,3333\n-2\n",
         "",
         0},
        {"DashAloneIsAnExpression", {"-D", "-=4", "-"}, "", "4\n", "", 0},
        // Names with operators reach the calculator's host, so -D takes them.
        {"DefineNameWithOperators", {"-D", "A-A=3", "A(-A)"}, "", "3\n", "", 0},
        {"DefineSignedNumberName", {"-D", "-1=9", "+(+)-1"}, "", "9\n", "", 0},
        {"DefinePointNameWithPointSeparator",
         {"--thousands", ".", "-D", "0.5A=2", "(1/2)A"},
         "",
         "2\n",
         "",
         0},
        // A calculation that stops unreported has failed all the same, and
        // says which line it was.
        {"SilentStopFails",
         {"1", "5*-"},
         "",
         "1\n0\n",
         "tallix: argument 2: the calculation stopped without a report\n",
         1},
        // No length limit: the last term of a long sum still counts.
        {"LongExpressionWhole", {std::string(300, '0') + "1+1"}, "", "2\n", "", 0},
        {"StepsBeforeTheValue", {"--steps", "2*(3+4)^2"}, "", "  2*7^2\n  2*49\n  98\n98\n", "", 0},
        {"StepsShowNegativeValues", {"--steps", "3-2^2"}, "", "  3-4\n  -1\n-1\n", "", 0},
    }),
    CaseName);

// With no expression among the arguments, the lines of standard input are the expressions. Empty
// input gives no output at all, while an empty line is an empty expression and answers 0, so
// "\n\n" gives two zeros. Reports name the line, counted from 1, as in "stdin:2". One failed line
// makes the exit status 1 even when later lines succeed.
INSTANTIATE_TEST_SUITE_P(StandardInput, RunTest,
                         ::testing::ValuesIn(std::vector<RunCase>{
                             {"NoInputNoOutput", {}, "", "", "", 0},
                             {"LinesInOrder", {}, "1+2\n3*4\n", "3\n12\n", "", 0},
                             {"CarriageReturnDropped", {}, "1+2\r\n3*4\r\n", "3\n12\n", "", 0},
                             {"LastLineWithoutLineFeed", {}, "1+2\n3*4", "3\n12\n", "", 0},
                             {"EmptyLinesAnswerZero", {}, "\n\n", "0\n0\n", "", 0},
                             {"ErrorThenNext",
                              {},
                              "1\n1/0\n2+2\n",
                              "1\n0\n4\n",
                              "tallix: stdin:2: error 1: Divide by Zero\n",
                              1},
                             {"OptionsApply", {"-D", "A=2", "-p", "3"}, "A/3\n", "0.667\n", "", 0},
                         }),
                         CaseName);

// With --json a failure moves into the trace, as an error event or as the exception object, and
// standard error stays empty; the exit status is still 1. The key order and the absence of blanks
// are part of the expected text, because the rows compare strings and not parsed objects. The line
// feed stands in an ordinary literal beside the raw one, since a raw string would hold it as a
// backslash and an n.
INSTANTIATE_TEST_SUITE_P(
    Json, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"Empty",
         {"--json", ""},
         "",
         R"({"expression":"","expression_after":"","events":[],"value":"0","display":"0","exception":null})"
         "\n",
         "",
         0},
        {"Product",
         {"--json", "2*(3+4)^2"},
         "",
         R"({"expression":"2*(3+4)^2","expression_after":"2*(3+4)^2","events":[],"value":"98","display":"98","exception":null})"
         "\n",
         "",
         0},
        {"TextAfterHasNoBlanks",
         {"--json", "1 + 2"},
         "",
         R"({"expression":"1 + 2","expression_after":"1+2","events":[],"value":"3","display":"3","exception":null})"
         "\n",
         "",
         0},
        // Both requests in the order asked, then the report; nothing on stderr.
        {"EventsInOrder",
         {"--json", "-D", "A=100", "A*B"},
         "",
         R"({"expression":"A*B","expression_after":"A*B","events":[{"type":"get","name":"A","accepted":true},{"type":"get","name":"B","accepted":false},{"type":"error","number":3,"text":"Unrecognized Variable B"}],"value":"0","display":"0","exception":null})"
         "\n",
         "",
         1},
        // The value has every digit and '.'; the display follows the options.
        {"ValueAndDisplay",
         {"--json", "-p", "4", "--decimal", ",", "-D", "A=100", "A/3"},
         "",
         R"({"expression":"A/3","expression_after":"A/3","events":[{"type":"get","name":"A","accepted":true}],"value":"33.3333333333139308","display":"33,33","exception":null})"
         "\n",
         "",
         0},
        {"Exception",
         {"--json", "1e99"},
         "",
         R"({"expression":"1e99","expression_after":"1e99","events":[],"value":"0","display":"0","exception":{"type":"EOverflow","message":"Floating point overflow"}})"
         "\n",
         "",
         1},
        {"OneObjectPerLine",
         {"--json"},
         "1\n\n",
         R"({"expression":"1","expression_after":"1","events":[],"value":"1","display":"1","exception":null})"
         "\n"
         R"({"expression":"","expression_after":"","events":[],"value":"0","display":"0","exception":null})"
         "\n",
         "",
         0},
    }),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    WorkBound, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        // Three operations are work 3; a bound of 2 stops at the third.
        {"StopsPastTheBound",
         {"--max-work", "2", "1+2+3+4"},
         "",
         "0\n",
         "tallix: argument 1: error 7: Work limit exceeded\n",
         1},
        {"AtTheBound", {"--max-work=3", "1+2+3+4"}, "", "10\n", "", 0},
        {"EachExpressionItsOwnBound",
         {"--max-work", "3", "1+2+3+4", "1+2+3+4"},
         "",
         "10\n10\n",
         "",
         0},
        {"ZeroIsNoBound", {"--max-work", "0", "-D", "A=1", "A+A+A+A"}, "", "4\n", "", 0},
        // Each step shown costs its characters and its line feed: 6, 4 and 3
        // here, besides the three operations.
        {"StepsWithinTheBound",
         {"--steps", "--max-work", "20", "1+2+3+4"},
         "",
         "  3+3+4\n  6+4\n  10\n10\n",
         "",
         0},
        {"StepsCountTowardTheBound",
         {"--steps", "--max-work", "12", "1+2+3+4"},
         "",
         "  3+3+4\n  6+4\n0\n",
         "tallix: argument 1: error 7: Work limit exceeded\n",
         1},
        // The calculator has nothing left to count when the last step does
        // not fit; the line fails all the same.
        {"LastStepPastTheBound",
         {"--steps", "--max-work", "13", "1+2+3+4"},
         "",
         "  3+3+4\n  6+4\n0\n",
         "tallix: argument 1: error 7: Work limit exceeded\n",
         1},
        {"StepsWithoutABound",
         {"--steps", "--max-work", "0", "1+2+3+4"},
         "",
         "  3+3+4\n  6+4\n  10\n10\n",
         "",
         0},
        {"JsonShowsTheReport",
         {"--json", "--max-work", "1", "-D", "A=1", "A"},
         "",
         R"({"expression":"A","expression_after":"A","events":[{"type":"error","number":7,"text":"Work limit exceeded"}],"value":"0","display":"0","exception":null})"
         "\n",
         "",
         1},
    }),
    CaseName);

// The default bound: the host is shown tens of megabytes (each refused name
// is reported on standard error), not the gigabyte that the text calls for.
TEST(WorkBoundTest, DefaultStopsNamesGrowingWithDepth) {
  // No --max-work is given, so the bound built into the program is what ends this run. The line
  // feed is added here to make the generated text one line of input.
  const ProgramResult result = RunTallix({}, testing_support::NamesGrowingWithDepth(50'000) + "\n");
  // The reports for refused names come first and differ with the text, so the test looks just at
  // the end of standard error, where the work limit must be the final report.
  const std::string last = "tallix: stdin:1: error 7: Work limit exceeded\n";
  EXPECT_EQ(result.out, "0\n");
  // A failure prints the first 200 bytes, because the whole error text can be tens of megabytes.
  EXPECT_TRUE(result.err.ends_with(last)) << result.err.substr(0, 200);
  // The ceiling of 100 million bytes lies between the tens of megabytes expected with the bound
  // and the gigabyte without it. It leaves room for small changes in what a unit of work costs and
  // still notices a bound that no longer works.
  EXPECT_LT(result.err.size(), 100'000'000u);
  EXPECT_EQ(result.exit_code, 1);
}

// The steps of a long sum shrink by two characters each, so what they show
// grows with the square of its length (400 MB for 40 KB); the bound holds it.
TEST(WorkBoundTest, StepsOfALongSumStayWithinTheBound) {
  const std::string sum = testing_support::Repeat("1+", 20'000) + "1";
  const ProgramResult result = RunTallix({"--steps", "--max-work", "1000000", sum});
  EXPECT_LT(result.out.size(), 1'000'000u);
  EXPECT_TRUE(result.out.ends_with("\n0\n")) << result.out.size();
  EXPECT_EQ(result.err, "tallix: argument 1: error 7: Work limit exceeded\n");
  EXPECT_EQ(result.exit_code, 1);
}

// Builds the whole expected standard error of a refused command line: the prefix, the message, a
// line feed and then the hint. UsageError("--json excludes --steps") gives "tallix: --json
// excludes --steps" on one line and the "Try 'tallix --help'" line after it. Rows pair it with
// empty output and status 2.
std::string UsageError(const std::string& message) {
  return "tallix: " + message + "\n" + kTryHelp;
}

// Nothing is calculated when the command line is wrong: the '1' never prints.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"UnknownLongOption",
         {"1", "--frobnicate"},
         "",
         "",
         UsageError(
             "unknown option '--frobnicate' (put '--' before an expression that starts with '-')"),
         2},
        {"UnknownShortOption",
         {"1", "-A*2"},
         "",
         "",
         UsageError("unknown option '-A*2' (put '--' before an expression that starts with '-')"),
         2},
        {"PrecisionTooSmall",
         {"1", "-p", "1"},
         "",
         "",
         UsageError("--precision: '1' is not a whole number from 2 to 18"),
         2},
        {"PrecisionTooLarge",
         {"1", "--precision=19"},
         "",
         "",
         UsageError("--precision: '19' is not a whole number from 2 to 18"),
         2},
        {"PrecisionNotANumber",
         {"1", "-p", "4x"},
         "",
         "",
         UsageError("--precision: '4x' is not a whole number from 2 to 18"),
         2},
        {"PrecisionMissing", {"-p"}, "", "", UsageError("--precision: 1 required N missing"), 2},
        {"DefineWithoutValue",
         {"1", "-D", "A"},
         "",
         "",
         UsageError("-D expects NAME=VALUE, not 'A'"),
         2},
        {"DefineWithoutName", {"1", "-D", "=5"}, "", "", UsageError("-D '=5' has no NAME"), 2},
        {"DefineValueNotANumber",
         {"1", "-D", "A=x"},
         "",
         "",
         UsageError("-D A: 'x' is not a number"),
         2},
        {"DefineValueEmpty", {"1", "-D", "A="}, "", "", UsageError("-D A: '' is not a number"), 2},
        {"DefineValueOnlyBlanks",
         {"1", "-D", "A=  "},
         "",
         "",
         UsageError("-D A: '' is not a number"),
         2},
        {"DefineValueOutOfRange",
         {"1", "-D", "A=1e99"},
         "",
         "",
         UsageError("-D A: '1e99' is out of range (Floating point overflow)"),
         2},
        {"DecimalTwoCharacters",
         {"1", "--decimal", "ab"},
         "",
         "",
         UsageError("--decimal expects one character, not 'ab'"),
         2},
        {"ThousandsEmpty",
         {"1", "--thousands", ""},
         "",
         "",
         UsageError("--thousands expects one character, not ''"),
         2},
        {"MaxWorkNotANumber",
         {"1", "--max-work", "1e6"},
         "",
         "",
         UsageError("--max-work: '1e6' is not a whole number of work units"),
         2},
        {"MaxWorkNegative",
         {"1", "--max-work=-5"},
         "",
         "",
         UsageError("--max-work: '-5' is not a whole number of work units"),
         2},
        {"DecimalDigit",
         {"1", "--decimal", "5"},
         "",
         "",
         UsageError("--decimal '5' cannot be a separator: it is a digit"),
         2},
        {"ThousandsParenthesis",
         {"1", "--thousands", "("},
         "",
         "",
         UsageError("--thousands '(' cannot be a separator: it is a parenthesis"),
         2},
        {"ThousandsOperator",
         {"1", "--thousands", "!"},
         "",
         "",
         UsageError("--thousands '!' cannot be a separator: it is an operator"),
         2},
        {"DecimalExponent",
         {"1", "--decimal", "e"},
         "",
         "",
         UsageError("--decimal 'e' cannot be a separator: it is part of a number's exponent"),
         2},
        {"ThousandsDollar",
         {"1", "--thousands", "$"},
         "",
         "",
         UsageError("--thousands '$' cannot be a separator: it is part of a number's exponent"),
         2},
        {"ThousandsBlank",
         {"1", "--thousands", " "},
         "",
         "",
         UsageError("--thousands ' ' cannot be a separator: it is a blank"),
         2},
        {"SeparatorsTheSame",
         {"1", "--thousands", ";", "--decimal", ";"},
         "",
         "",
         UsageError("--thousands and --decimal cannot both be ';'"),
         2},
        {"DefineNameWithBlank",
         {"1", "-D", "A B=1"},
         "",
         "",
         UsageError("-D 'A B': no expression can ask for this name: it holds a blank, and blanks "
                    "are removed from every expression"),
         2},
        {"DefineNameNumber",
         {"1", "-D", "1=2"},
         "",
         "",
         UsageError("-D '1': no expression can ask for this name: it reads as a number, which an "
                    "expression uses as itself"),
         2},
        {"DefineNameExponentNumber",
         {"1", "-D", "2E$A=2"},
         "",
         "",
         UsageError("-D '2E$A': no expression can ask for this name: it reads as a number, which "
                    "an expression uses as itself"),
         2},
        {"DefineNameParenthesis",
         {"1", "-D", "f(x)=2"},
         "",
         "",
         UsageError("-D 'f(x)': no expression can ask for this name: it holds a parenthesis, and "
                    "groups are calculated before any name is asked for"),
         2},
        // ',' is the thousands separator of the C locale the tests run in.
        {"DefineNameWithThousandsSeparator",
         {"1", "-D", "A,B=2"},
         "",
         "",
         UsageError("-D 'A,B': no expression can ask for this name: it holds the thousands "
                    "separator ',', which is removed from every expression"),
         2},
        {"UnknownOptionAmongNegatives",
         {"-2", "-x"},
         "",
         "",
         UsageError("unknown option '-x' (put '--' before an expression that starts with '-')"),
         2},
        {"JsonWithSteps",
         {"1", "--json", "--steps"},
         "",
         "",
         UsageError("--json excludes --steps"),
         2},
    }),
    CaseName);

// The version line must be the whole output, so the program under test and this test have to be
// built with the same TALLIX_VERSION.
TEST(VersionTest, PrintsTheProjectVersion) {
  const ProgramResult result = RunTallix({"--version"});
  EXPECT_EQ(result.out, std::string("tallix ") + TALLIX_VERSION + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(HelpTest, NamesEveryOptionOperatorAndError) {
  for (const char* flag : {"--help", "-h"}) {
    const ProgramResult result = RunTallix({flag});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    for (const char* needed : {"-f,--file FILE",
                               "-D,--define NAME=VALUE",
                               "--thousands C",
                               "--decimal C",
                               "--comma-decimal",
                               "-p,--precision N",
                               "--max-work N",
                               "--max-line BYTES",
                               "by default 100000000",
                               "--json",
                               "--steps",
                               "--no-definitions",
                               "--version",
                               "precedence",
                               "^ ",
                               "* / % !",
                               "+ -",
                               "= > <",
                               "NAME := EXPRESSION",
                               "ans",
                               "XDG_STATE_HOME",
                               "stdin:2: error 1: Divide by Zero",
                               "1  Divide by Zero",
                               "2  Unbalanced parentheses",
                               "3  Unrecognized Variable NAME",
                               "4  Invalid expression, Invalid Expression",
                               "5  Overflow",
                               "6  Missing Operator",
                               "7  Work limit exceeded",
                               "8  Calculation cancelled",
                               "_hex",
                               "Examples:"}) {
      EXPECT_NE(result.out.find(needed), std::string::npos) << flag << " lacks: " << needed;
    }
  }
}

// What surprises a newcomer is said before the options: the thousands
// separator that input loses, and what the calculator does not have.
TEST(HelpTest, FirstLinesSayWhatSurprises) {
  const std::string help = RunTallix({"--help"}).out;
  const std::string first_lines = help.substr(0, help.find("\nOptions:\n"));
  for (const char* needed : {"thousands separator is removed", "',' in the C locale", "--thousands",
                             "1,5*2 is 15*2, which is 30", "no functions or constants",
                             "sqrt(2) asks for the variable sqrt2",
                             "^ rounds its exponent to a whole number: 2^0.5 is 1 and 2^1.5 is 4",
                             "-2^2 is (-2)^2, which is 4", "<=, >= and != are no operators",
                             "1!=2 is 1! = 2, which is 0"}) {
    EXPECT_NE(first_lines.find(needed), std::string::npos) << "lacks: " << needed;
  }
}

// The examples of the first lines of --help, as they run.
INSTANTIATE_TEST_SUITE_P(HelpExamples, RunTest,
                         ::testing::ValuesIn(std::vector<RunCase>{
                             {"ThousandsSeparatorInsideANumber", {"1,5*2"}, "", "30\n", "", 0},
                             {"NoFunctions",
                              {"sqrt(2)"},
                              "",
                              "0\n",
                              "tallix: argument 1: error 3: Unrecognized Variable sqrt2\n",
                              1},
                             {"NotEqualIsFactorialThenEquals", {"1!=2"}, "", "0\n", "", 0},
                             {"PowerRoundsItsExponent", {"2^0.5", "2^1.5"}, "", "1\n4\n", "", 0},
                             {"SignBelongsToTheNumber", {"--", "-2^2"}, "", "4\n", "", 0},
                         }),
                         CaseName);

// The usage line comes first, the options line up in two columns, and the
// text ends with the examples and then the exit status.
TEST(HelpTest, Layout) {
  const std::string help = RunTallix({"--help"}).out;
  EXPECT_EQ(help.substr(0, help.find('\n')), "Usage: tallix [OPTIONS] [EXPRESSION...]");
  // The match begins at the line feed before the heading, so the heading has a line to itself. It
  // is 10 characters long, which is the 10 used below to step over it.
  const std::size_t options = help.find("\nOptions:\n");
  ASSERT_NE(options, std::string::npos);
  // The options block ends at the next blank line, so a blank line between two options would cut
  // the check short.
  const std::size_t end = help.find("\n\n", options + 1);
  // Takes the lines between the heading and the blank line. With options at 40 and end at 200, the
  // text starts at 50 and is 150 characters long, which leaves out the line feed at end.
  std::istringstream lines(help.substr(options + 10, end - options - 10));
  std::set<std::size_t> columns;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match just at the start, so this is a prefix test. It also refuses
    // a description that wraps onto a line of its own.
    EXPECT_EQ(line.rfind("  -", 0), 0u) << line;
    EXPECT_LE(line.size(), 80u) << line;
    // Finds the column where the description starts. The search begins at 2 to pass the
    // indentation, stops at the first gap of two blanks, and then skips to the next character that
    // is not blank. In "  --json      Text" the gap is at 8 and the description at 14. The single
    // blank in "--define NAME=VALUE" is no gap. A line without a gap yields npos, which counts as
    // another column and fails the check below.
    columns.insert(line.find_first_not_of(' ', line.find("  ", 2)));
  }
  // A set of one means that the descriptions line up. It also fails when no option line was found,
  // since the set is then empty.
  EXPECT_EQ(columns.size(), 1u) << help;
  const std::size_t examples = help.find("\nExamples:\n");
  const std::size_t status = help.find("\nExit status:\n");
  ASSERT_NE(examples, std::string::npos);
  ASSERT_NE(status, std::string::npos);
  EXPECT_LT(examples, status);
  // A blank line would open a further section, so finding none after this heading shows that the
  // exit status is the last one.
  EXPECT_EQ(help.find("\n\n", status + 1), std::string::npos) << "nothing after the exit codes";
}

// Another program can hold a conversation: every answer arrives before the
// next question is asked.
TEST(ConversationTest, AnswersEachLineAtOnce) {
  // Input stays open between the steps, and each answer is read before the next line is written. A
  // program that kept its answers in a buffer until the end of input could not pass, though it
  // would pass the tables above.
  PipedTallix tallix({});
  tallix.Write("1+2\n");
  EXPECT_EQ(tallix.ReadLine(), "3");
  tallix.Write("3*4\r\n");
  EXPECT_EQ(tallix.ReadLine(), "12");
  tallix.Write("(1\n");
  EXPECT_EQ(tallix.ReadLine(), "0");
  // The unbalanced "(1" was answered with 0 like any other line, but it is remembered and makes
  // the final status 1.
  EXPECT_EQ(tallix.Finish(), 1);
}

// In a pipe SIGINT keeps its default action: a script's Ctrl-C ends the
// program at once, in the middle of a calculation too.
TEST(ConversationTest, InterruptEndsTheProgram) {
  PipedTallix tallix({"--max-work", "0"});
  tallix.Write("1+1\n");
  ASSERT_EQ(tallix.ReadLine(), "2");
  tallix.Write(testing_support::NamesGrowingWithDepth(20'000) + "\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tallix.Signal(SIGINT);
  EXPECT_EQ(tallix.Finish(), -1);
  EXPECT_EQ(tallix.EndingSignal(), SIGINT);
}

// Bytes of any value reach the JSON trace intact and as valid UTF-8: valid
// UTF-8 as it is; any other text with each stray byte shown as U+FFFD and all
// its bytes in hexadecimal beside it, under KEY_hex.
struct BytesCase {
  std::string name;
  // The test adds the line feed itself. One inside this text would make two expressions and break
  // the check for a single output line.
  std::string input;  // one line, without its line feed
  // Equal to input when the input is valid UTF-8. The test takes a difference between the two as
  // the sign that "expression_hex" must be present.
  std::string shown;  // the "expression" string
};

// GoogleTest finds this overload through the namespace of BytesCase, so it must stay beside the
// type. It prints the case name in place of bytes that may not be printable.
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

// The bytes a reader gets back from `object`'s text under `key`.
std::string BytesOf(const nlohmann::json& object, const std::string& key) {
  // Without a KEY_hex entry the text itself holds the exact bytes. With one, the text is just for
  // reading, as its stray bytes have been replaced, and the hexadecimal form is the one to decode.
  if (!object.contains(key + "_hex")) return object.at(key).get<std::string>();
  const std::string hex = object.at(key + "_hex").get<std::string>();
  std::string bytes;
  // Reads two digits per byte: "41e9" gives 0x41 and then 0xE9, which is "A\xE9". The condition
  // needs a full pair, so a single digit left at the end is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Adds nothing to the base but the parameter type. The plain TESTs further down share its name
// without using this class; the cases from the table run under the prefix "Json/".
class BytesTest : public ::testing::TestWithParam<BytesCase> {};

// Checks one input in three ways: the readable text, whether the hexadecimal form is there, and
// the bytes read back. For "\xE9+\xFF" the text is U+FFFD, '+', U+FFFD, the _hex entry is present,
// and decoding it must give E9 2B FF again.
TEST_P(BytesTest, ExpressionKeepsEveryByte) {
  const BytesCase& c = GetParam();
  const ProgramResult result = RunTallix({"--json"}, c.input + "\n");
  ASSERT_EQ(result.signal, 0);
  // This is an ASSERT because the next check relies on it: one line feed means the output is not
  // empty, so end() - 1 is valid. That range leaves out the last byte, where the line feed
  // belongs; a line feed anywhere else would be counted as a control character.
  ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  // Control characters are escaped, so the one line holds none of its own.
  EXPECT_EQ(std::count_if(result.out.begin(), result.out.end() - 1,
                          [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
            0)
      << result.out;
  const nlohmann::json trace = nlohmann::json::parse(result.out);  // throws on invalid UTF-8
  EXPECT_EQ(trace.at("expression").get<std::string>(), c.shown);
  // Checked in both directions: a _hex entry on valid text is as wrong as a missing one on text
  // with stray bytes.
  EXPECT_EQ(trace.contains("expression_hex"), c.shown != c.input);
  EXPECT_EQ(BytesOf(trace, "expression"), c.input);
}

// Defined above the table that joins it into longer strings, so it is initialized first.
const std::string kStray = "\xEF\xBF\xBD";  // U+FFFD

// Each byte of an invalid sequence is replaced on its own, so the cut E2 82 shows two marks and
// the overlong E0 80 AF three. F4 8F BF BF is U+10FFFF, the highest code point, and stays as it
// is, while F4 90 80 80 lies just above it and becomes four marks. The Nul row passes a length of
// 3 because a string built from the pointer alone would end at the zero byte; the octal escape
// takes three digits, so the 2 after it is a character.
INSTANTIATE_TEST_SUITE_P(
    Json, BytesTest,
    ::testing::ValuesIn(std::vector<BytesCase>{
        {"Nul", std::string("1\0002", 3), std::string("1\0002", 3)},
        {"Controls", "\t1\x01\x1f", "\t1\x01\x1f"},
        {"Latin1Bytes", "\xE9+\xFF", kStray + "+" + kStray},
        {"Utf8KeptAsItIs", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // A typed U+FFFD is valid UTF-8: no _hex, so it differs from a stray byte.
        {"ReplacementCharacterTyped", kStray, kStray},
        {"CutSequence", "\xE2\x82", kStray + kStray},
        {"LoneContinuation", "\x80", kStray},
        {"Overlong", "\xC0\xAF", kStray + kStray},
        {"OverlongThreeBytes", "\xE0\x80\xAF", kStray + kStray + kStray},
        {"Surrogate", "\xED\xA0\x80", kStray + kStray + kStray},
        {"BeyondUnicode", "\xF4\x90\x80\x80", kStray + kStray + kStray + kStray},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"CarriageReturnInside", "1\r2", "1\r2"},
    }),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return info.param.name; });

// Two names the host tells apart stay apart in the trace, in every field
// that holds them, and each can be read back byte for byte.
TEST(BytesTest, NamesThatLookAlikeStayApart) {
  const std::string utf8 = "A\xC3\xA9";  // "Aé" in UTF-8
  const std::string latin1 = "A\xE9";    // "Aé" in Latin-1
  const ProgramResult result = RunTallix({"--json"}, utf8 + "\n" + latin1 + "\n");
  const std::size_t end = result.out.find('\n');
  ASSERT_NE(end, std::string::npos) << result.out;
  const nlohmann::json first = nlohmann::json::parse(result.out.substr(0, end));
  // The rest of the output must be exactly one object. The parser accepts the line feed after it
  // but throws on anything more.
  const nlohmann::json second = nlohmann::json::parse(result.out.substr(end + 1));
  // Neither name is defined, so each trace has the refused request as event 0 and the report as
  // event 1.
  const nlohmann::json& get_first = first.at("events").at(0);
  const nlohmann::json& get_second = second.at("events").at(0);
  EXPECT_NE(get_first, get_second);
  EXPECT_EQ(BytesOf(get_first, "name"), utf8);
  EXPECT_EQ(BytesOf(get_second, "name"), latin1);
  // The report quotes the name, so its text has the same stray byte and is compared after
  // decoding.
  EXPECT_EQ(BytesOf(second.at("events").at(1), "text"), "Unrecognized Variable " + latin1);
  EXPECT_FALSE(get_first.contains("name_hex"));
  // Compares the raw digits as well, which fixes lower case and two digits per byte: 41 is 'A' and
  // e9 is the stray byte.
  EXPECT_EQ(get_second.at("name_hex"), "41e9");
}

// A byte the calculator cannot use still gets its one line in plain mode.
TEST(BytesTest, PlainModeAnswersEveryLine) {
  // The length of 8 keeps the zero byte and what follows it: '1', NUL, '2', line feed, FF, line
  // feed, 7F, line feed. That makes three lines of input.
  const ProgramResult result = RunTallix({}, std::string("1\0002\n\xFF\n\x7F\n", 8));
  EXPECT_EQ(result.signal, 0);
  // Counts just the answer lines. What they say, the reports and the exit status are left open
  // here.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3) << result.out;
}

}  // namespace
}  // namespace tallix::testing
