// Drives the prompt through a pseudo-terminal, keys in and screen out.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace tallix::testing {
namespace {

constexpr const char* kPrompt = "tallix> ";

// A fixture that starts the program on a terminal and waits for its first
// prompt, so that every test begins at the same place.
class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tallix_.ReadUntil(kPrompt), kPrompt); }

  // Types `line` and Enter; returns the screen up to the next prompt.
  std::string Enter(const std::string& line) {
    tallix_.Type(line + "\r");
    return tallix_.ReadUntil(kPrompt);
  }

  TerminalTallix tallix_{{}};
};

TEST_F(PromptTest, AnswersEachLineAndEndsOnCtrlD) {
  EXPECT_EQ(Enter("2*(3+4)^2"), std::string("2*(3+4)^2\n98\n") + kPrompt);
  EXPECT_EQ(Enter("1+2"), std::string("1+2\n3\n") + kPrompt);
  tallix_.Type("\x04");
  EXPECT_EQ(tallix_.Wait(), 0);
}

// Errors show on a line of their own, and a session that had them still
// ends well.
TEST_F(PromptTest, ShowsErrorsOnTheirOwnLine) {
  EXPECT_EQ(Enter("x"), std::string("x\ntallix: error 3: Unrecognized Variable x\n0\n") + kPrompt);
  EXPECT_EQ(Enter("1e99"), std::string("1e99\ntallix: Floating point overflow.\n0\n") + kPrompt);
  tallix_.Type("\x04");
  EXPECT_EQ(tallix_.Wait(), 0);
}

TEST_F(PromptTest, QuitEnds) {
  tallix_.Type("quit\r");
  EXPECT_EQ(tallix_.Wait(), 0);
}

TEST_F(PromptTest, EmptyLineAnswersZero) { EXPECT_EQ(Enter(""), std::string("\n0\n") + kPrompt); }

// Ctrl-P brings back the line before, which runs again as it was.
TEST_F(PromptTest, HistoryRecallsThePreviousLine) {
  EXPECT_EQ(Enter("2+3"), std::string("2+3\n5\n") + kPrompt);
  tallix_.Type("\x10");
  EXPECT_NE(tallix_.ReadUntil("2+3").find("2+3"), std::string::npos);
  tallix_.Type("\r");
  EXPECT_NE(tallix_.ReadUntil(kPrompt).find("\n5\n"), std::string::npos);
}

TEST(PromptOptionsTest, StepsAndDefinitionsApplyAtThePrompt) {
  TerminalTallix tallix({"--steps", "-D", "A=3"});
  ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
  tallix.Type("2*A^2\r");
  EXPECT_EQ(tallix.ReadUntil(kPrompt), std::string("2*A^2\n  2*9\n  18\n18\n") + kPrompt);
}

// With the results sent to a file, the prompt and the typed text stay on the
// terminal and the file gets the results alone.
TEST(PromptOptionsTest, ResultsToAFileKeepThePromptOnTheTerminal) {
  TerminalTallix tallix({}, TerminalTallix::Output::kPipe);
  ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
  tallix.Type("1+2\r");
  EXPECT_EQ(tallix.ReadUntil(kPrompt), std::string("1+2\n") + kPrompt);
  tallix.Type("quit\r");
  EXPECT_EQ(tallix.Wait(), 0);
  EXPECT_EQ(tallix.PipedOutput(), "3\n");
}

}  // namespace
}  // namespace tallix::testing
