// --comma-decimal: numbers typed as 1.234,5, through every way a line comes
// in. Each refused row is a text that a guessing reading would calculate.
#include <string>
#include <vector>

#include "run_case.h"

namespace tallix::testing {
namespace {

// The reason given when the '.' groups are malformed: 1.5 has one digit after its '.', 1.23,4 has
// two. The same words are expected on standard error, in the "refused" field of the JSON output
// and in the usage error for a -D value, so a change to the program's wording is followed here
// once.
constexpr const char* kGrouping =
    "a '.' separates thousands here: three digits after each, 1 to 3 before the first "
    "(1.234.567,5)";

// The expected report for a number refused in an expression. `position` counts from 1 within that
// expression, not within the number: in 2+1,2,3 the number 1,2,3 starts at 3. The -D row spells
// out its own text, as that message names no argument or input line and ends with the help hint.
std::string Refused(const std::string& where, const std::string& number, int position,
                    const std::string& why) {
  return "tallix: " + where + ": '" + number + "' at " + std::to_string(position) + ": " + why +
         "\n";
}

// Each row gives its name, the arguments, standard input, then the expected standard output,
// standard error and exit status. A refused expression still prints 0 and the ones after it are
// calculated, so results stay in step with their expressions, and the status is 1. A refused -D
// value or option pair stops the run before any result, with status 2. With --json the reason goes
// into the object and standard error stays empty.
INSTANTIATE_TEST_SUITE_P(
    CommaDecimal, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        // Without the option ',' is the thousands separator: 30.
        {"DecimalComma", {"--comma-decimal", "1,5*2"}, "", "3\n", "", 0},
        {"PrintsWithComma", {"--comma-decimal", "1/4", "1.234,5"}, "", "0,25\n1234,5\n", "", 0},
        {"DecimalOptionStillWrites",
         {"--comma-decimal", "--decimal", ".", "1,5/2"},
         "",
         "0.75\n",
         "",
         0},
        {"ExponentKept", {"--comma-decimal", "1,5E3", "1,5E-3*2"}, "", "1500\n0,003\n", "", 0},
        {"HexadecimalExponentUntouched", {"--comma-decimal", "2E$A"}, "", "20000000000\n", "", 0},
        {"NameKeepsItsComma", {"--comma-decimal", "-D", "a,b=2", "a,b*1,5"}, "", "3\n", "", 0},
        {"DefineValueTyped", {"--comma-decimal", "-D", "A=1.000,5", "A*2"}, "", "2001\n", "", 0},
        {"DefinitionLines",
         {"--comma-decimal"},
         "r := 0,5\nr*3\nans+1,25\n",
         "0,5\n1,5\n2,75\n",
         "",
         0},
        {"PointAsDecimalRefused",
         {"--comma-decimal", "1.5*2", "2"},
         "",
         "0\n2\n",
         Refused("argument 1", "1.5", 1, kGrouping),
         1},
        {"DotThousandsCommaDecimalRefused",
         {"--comma-decimal", "1,234.5"},
         "",
         "0\n",
         Refused("argument 1", "1,234.5", 1,
                 "a '.' after the decimal ','; '.' separates thousands here"),
         1},
        {"TwoCommasRefusedOnALine",
         {"--comma-decimal"},
         "1\n2+1,2,3\n",
         "1\n0\n",
         Refused("stdin:2", "1,2,3", 3, "a number holds one decimal ',' at most"),
         1},
        // A refused definition leaves the name as it was.
        {"RefusedDefinitionDefinesNothing",
         {"--comma-decimal", "-D", "r=1"},
         "r := 1.23,4\nr\n",
         "0\n1\n",
         Refused("stdin:1", "1.23,4", 1, kGrouping),
         1},
        {"JsonSaysWhy",
         {"--comma-decimal", "--json", "1,5*2", "1.5"},
         "",
         R"({"expression":"1,5*2","expression_after":"1.5*2","events":[],"value":"3","display":"3","exception":null})"
         "\n"
         R"({"expression":"1.5","expression_after":"1.5","events":[],"value":"0","display":"0","exception":null,"refused":"'1.5' at 1: )" +
             std::string(kGrouping) + "\"}\n",
         "",
         1},
        {"DefineValueRefused",
         {"--comma-decimal", "-D", "A=1.5", "A"},
         "",
         "",
         "tallix: -D A: '1.5' at 1: " + std::string(kGrouping) +
             "\nTry 'tallix --help' for more information.\n",
         2},
        {"ThousandsOptionExcluded",
         {"--comma-decimal", "--thousands", "'", "1"},
         "",
         "",
         "tallix: --comma-decimal excludes --thousands: it reads '.' as the thousands "
         "separator\nTry 'tallix --help' for more information.\n",
         2},
    }),
    CaseName);

}  // namespace
}  // namespace tallix::testing
