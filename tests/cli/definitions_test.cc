// Lines that define names for the lines after them (NAME := EXPRESSION), and
// ans, the value of the last line that succeeded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_case.h"
#include "run_program.h"

namespace tallix::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Definitions, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"DefinitionPrintsItsValue", {}, "r := 2\n3*r^2\n", "2\n12\n", "", 0},
        {"BlanksAroundTheName", {}, "  y:=  5 \ny\n", "5\n5\n", "", 0},
        {"Redefined", {}, "x := 1\nx := x+1\nx\n", "1\n2\n2\n", "", 0},
        {"InArguments", {"x := 3", "x*2"}, "", "3\n6\n", "", 0},
        {"OverridesDefine", {"-D", "A=1"}, "A\nA := 5\nA\n", "1\n5\n5\n", "", 0},
        // Nothing after ':=' (or only what the calculator removes) is an
        // error, not a silent 0, and the name keeps its value.
        {"NothingToDefine",
         {"-D", "A=100"},
         "A:=\nA\n",
         "0\n100\n",
         "tallix: stdin:1: cannot define 'A': nothing to define\n",
         1},
        {"OnlyBlanksAndSeparatorsToDefine",
         {},
         "z := 1\nz :=  , \nz\n",
         "1\n0\n1\n",
         "tallix: stdin:2: cannot define 'z': nothing to define\n",
         1},
        {"NothingToDefineInAnArgument",
         {"A:=", "2"},
         "",
         "0\n2\n",
         "tallix: argument 1: cannot define 'A': nothing to define\n",
         1},
        // Any line with ':=' is a definition, although ':' is a name
        // character and "a:=5" would otherwise compare the name "a:" with 5.
        {"ColonEqualsIsADefinitionFirst", {"-D", "a:=5"}, "a:=7\n(a:)=5\na\n", "7\n1\n7\n", "", 0},
        {"NameBeforeTheFirstColonEquals",
         {},
         "x := 2 := 3\n",
         "0\n",
         "tallix: stdin:1: error 3: Unrecognized Variable 2:\n",
         1},
        // A failed definition keeps the name as it was.
        {"FailedDefinitionKeepsTheOld",
         {},
         "x := 1\nx := 1/0\nx\n",
         "1\n0\n1\n",
         "tallix: stdin:2: error 1: Divide by Zero\n",
         1},
        {"NumberIsRefused",
         {},
         "1 := 2\n1\n",
         "0\n1\n",
         "tallix: stdin:1: cannot define '1': it reads as a number, which an expression uses as "
         "itself\n",
         1},
        {"BlankInsideIsRefused",
         {},
         "A B := 2\n",
         "0\n",
         "tallix: stdin:1: cannot define 'A B': it holds a blank, and blanks are removed from "
         "every expression\n",
         1},
        {"EmptyNameIsRefused",
         {},
         ":= 2\n",
         "0\n",
         "tallix: stdin:1: cannot define '': it is empty\n",
         1},
        {"AnsIsTheLastValue", {}, "2+3\nans*2\nans\n", "5\n10\n10\n", "", 0},
        {"AnsSkipsAFailedLine",
         {},
         "2\n1/0\nans\n",
         "2\n0\n2\n",
         "tallix: stdin:2: error 1: Divide by Zero\n",
         1},
        {"AnsAcrossArguments", {"6", "ans/2"}, "", "6\n3\n", "", 0},
        {"AnsFromADefinition", {}, "k := 7\nans+1\n", "7\n8\n", "", 0},
        {"AnsUnknownBeforeASuccess",
         {},
         "ans\n",
         "0\n",
         "tallix: stdin:1: error 3: Unrecognized Variable ans\n",
         1},
        {"AnsFixedByDefine", {"-D", "ans=7"}, "1\nans\n", "1\n7\n", "", 0},
        {"AnsFixedByDefinition", {}, "ans := 4\n1\nans\n", "4\n1\n4\n", "", 0},
        // A ':' or '=' alone keeps its meaning of name character and operator.
        {"ColonAloneIsAName",
         {},
         "a:b\n1=1\n",
         "0\n1\n",
         "tallix: stdin:1: error 3: Unrecognized Variable a:b\n",
         1},
    }),
    CaseName);

// Lines of files and standard input whose first character other than a
// blank is '#'; the files take the same path (FilesTest).
INSTANTIATE_TEST_SUITE_P(
    Comments, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"PrintNothing", {}, "# sums\n1+1\n  # indented\n\t#after a tab\n#\n2\n", "2\n2\n", "", 0},
        {"CountForTheLineNumber",
         {},
         "# first\n1/0\n",
         "0\n",
         "tallix: stdin:2: error 1: Divide by Zero\n",
         1},
        {"NotAfterOtherText",
         {},
         "1+#\n",
         "0\n",
         "tallix: stdin:1: error 3: Unrecognized Variable #\n",
         1},
        {"NoCommentInArguments",
         {"#1"},
         "",
         "0\n",
         "tallix: argument 1: error 3: Unrecognized Variable #1\n",
         1},
    }),
    CaseName);

// --no-definitions: every line is an expression as it stands, for a harness
// that feeds arbitrary texts and pairs each with its one answer.
INSTANTIATE_TEST_SUITE_P(
    NoDefinitions, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"ColonEqualsIsAComparison",
         {"--no-definitions", "-D", "a:=5"},
         "a:=5\na\n",
         "1\n0\n",
         "tallix: stdin:2: error 3: Unrecognized Variable a\n",
         1},
        {"NoAns",
         {"--no-definitions"},
         "2\nans\n",
         "2\n0\n",
         "tallix: stdin:2: error 3: Unrecognized Variable ans\n",
         1},
        {"AnsFromDefineStays", {"--no-definitions", "-D", "ans=7"}, "2\nans\n", "2\n7\n", "", 0},
        {"NoComments",
         {"--no-definitions"},
         "#1\n",
         "0\n",
         "tallix: stdin:1: error 3: Unrecognized Variable #1\n",
         1},
        {"InArguments",
         {"--no-definitions", "x:=1", "ans"},
         "",
         "0\n0\n",
         "tallix: argument 1: error 3: Unrecognized Variable x:\n"
         "tallix: argument 2: error 3: Unrecognized Variable ans\n",
         1},
    }),
    CaseName);

TEST(DefinitionJsonTest, DefinitionLineHasItsName) {
  const ProgramResult result = RunTallix({"--json"}, "r :=  2 + 1 \nr*3\n");
  EXPECT_EQ(
      result.out,
      R"({"define":"r","expression":"2 + 1","expression_after":"2+1","events":[],"value":"3","display":"3","exception":null})"
      "\n"
      R"({"expression":"r*3","expression_after":"r*3","events":[{"type":"get","name":"r","accepted":true}],"value":"9","display":"9","exception":null})"
      "\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(DefinitionJsonTest, RefusedDefinitionSaysWhy) {
  const ProgramResult result = RunTallix({"--json"}, "2 := 1\n");
  EXPECT_EQ(
      result.out,
      R"({"define":"2","expression":"1","expression_after":"1","events":[],"value":"0","display":"0","exception":null,"refused":"cannot define '2': it reads as a number, which an expression uses as itself"})"
      "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 1);
}

TEST(DefinitionJsonTest, SilentStopIsMarked) {
  const ProgramResult result = RunTallix({"--json", "5*-"});
  EXPECT_EQ(
      result.out,
      R"({"expression":"5*-","expression_after":"5*-","events":[],"value":"0","display":"0","exception":null,"stopped_without_report":true})"
      "\n");
  EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
}  // namespace tallix::testing
