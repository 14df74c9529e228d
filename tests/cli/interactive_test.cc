// Drives the prompt through a pseudo-terminal, keys in and screen out.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/support/hostile_texts.h"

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
  // The shell's prompt that follows starts on a line of its own.
  ASSERT_FALSE(tallix_.Rest().empty());
  EXPECT_EQ(tallix_.Rest().back(), '\n');
}

// Errors show on a line of their own, and a session that had them still
// ends well.
TEST_F(PromptTest, ShowsErrorsOnTheirOwnLine) {
  EXPECT_EQ(Enter("x"), std::string("x\ntallix: error 3: Unrecognized Variable x\n0\n") + kPrompt);
  EXPECT_EQ(Enter("1e99"), std::string("1e99\ntallix: Floating point overflow.\n0\n") + kPrompt);
  tallix_.Type("\x04");
  EXPECT_EQ(tallix_.Wait(), 0);
}

class LeaveTest : public PromptTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LeaveTest, WordAloneEnds) {
  tallix_.Type(GetParam() + "\r");
  EXPECT_EQ(tallix_.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Words, LeaveTest, ::testing::Values("quit", "exit", "  exit "));

// A word among others is an expression like any other.
TEST_F(PromptTest, QuitInsideALineIsAName) {
  EXPECT_EQ(Enter("quit+1"),
            std::string("quit+1\ntallix: error 3: Unrecognized Variable quit\n0\n") + kPrompt);
}

TEST_F(PromptTest, EmptyLineShowsNothing) {
  EXPECT_EQ(Enter(""), std::string("\n") + kPrompt);
  EXPECT_EQ(Enter("   "), std::string("   \n") + kPrompt);
}

// Ctrl-C throws away the line being typed; the session goes on.
TEST_F(PromptTest, CtrlCClearsTheLine) {
  tallix_.Type("12+");
  ASSERT_NE(tallix_.ReadUntil("12+").find("12+"), std::string::npos);
  tallix_.Type("\x03");
  tallix_.Type("3\r");
  const std::string screen = tallix_.ReadUntil(kPrompt);
  EXPECT_NE(screen.find("\n3\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("15"), std::string::npos) << screen;
  EXPECT_EQ(Enter("2*2"), std::string("2*2\n4\n") + kPrompt);
  tallix_.Type("\x04");
  EXPECT_EQ(tallix_.Wait(), 0);
}

// SIGINT from elsewhere (kill -INT) does the same as the key.
TEST_F(PromptTest, InterruptSignalClearsTheLine) {
  tallix_.Type("12+");
  ASSERT_NE(tallix_.ReadUntil("12+").find("12+"), std::string::npos);
  tallix_.Signal(SIGINT);
  tallix_.Type("3\r");
  const std::string screen = tallix_.ReadUntil(kPrompt);
  EXPECT_NE(screen.find("\n3\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("15"), std::string::npos) << screen;
}

// Ctrl-C during a calculation stops it with error 8, and the session goes on.
// The text runs for seconds without a bound on its work, showing ever longer
// refused names as it goes.
TEST(PromptCancelTest, CtrlCCancelsTheCalculation) {
  TerminalTallix tallix({"--max-work", "0"});
  ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
  tallix.Type(testing_support::NamesGrowingWithDepth(20'000) + "\r");
  ASSERT_TRUE(tallix.ReadUntil("Unrecognized Variable").ends_with("Variable"));
  tallix.Press("\x03");
  const std::string screen = tallix.ReadUntil(kPrompt, std::chrono::seconds(30));
  const std::string cancelled =
      std::string("tallix: error 8: Calculation cancelled\n0\n") + kPrompt;
  EXPECT_TRUE(screen.ends_with(cancelled))
      << screen.substr(screen.size() - std::min<std::size_t>(screen.size(), 300));
  tallix.Type("1+1\r");
  EXPECT_EQ(tallix.ReadUntil(kPrompt), std::string("1+1\n2\n") + kPrompt);
}

TEST_F(PromptTest, DefinitionsAndAnsLiveAcrossLines) {
  EXPECT_EQ(Enter("r := 3"), std::string("r := 3\n3\n") + kPrompt);
  EXPECT_EQ(Enter("r^2"), std::string("r^2\n9\n") + kPrompt);
  EXPECT_EQ(Enter("ans+1"), std::string("ans+1\n10\n") + kPrompt);
}

// Ctrl-P brings back the line before, which runs again as it was.
TEST_F(PromptTest, HistoryRecallsThePreviousLine) {
  EXPECT_EQ(Enter("2+3"), std::string("2+3\n5\n") + kPrompt);
  tallix_.Type("\x10");
  EXPECT_NE(tallix_.ReadUntil("2+3").find("2+3"), std::string::npos);
  tallix_.Type("\r");
  EXPECT_NE(tallix_.ReadUntil(kPrompt).find("\n5\n"), std::string::npos);
}

// Text typed and edited at the prompt reaches the calculator as the same
// bytes would through a pipe: UTF-8 characters whole, in any locale, and any
// other byte as itself.
struct TypedCase {
  std::string name;
  std::string locale;  // LC_ALL
  std::string keys;    // ending with Enter
  std::string answer;  // what follows the echo of the line, up to the next prompt
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedTextTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTextTest, ReadAsAPipeReadsIt) {
  const TypedCase& c = GetParam();
  TerminalTallix tallix({}, TerminalTallix::Output::kTerminal, std::nullopt,
                        {"LC_ALL=" + c.locale});
  ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
  tallix.Type(c.keys);
  const std::string screen = tallix.ReadUntil(kPrompt);
  EXPECT_TRUE(screen.ends_with("\n" + c.answer + kPrompt)) << screen;
}

std::string Unknown(const std::string& name) {
  return "tallix: error 3: Unrecognized Variable " + name + "\n0\n";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedTextTest,
    ::testing::ValuesIn(std::vector<TypedCase>{
        {"Utf8InAUtf8Locale", "C.UTF-8", "\xC3\xA9+1\r", Unknown("\xC3\xA9")},
        {"Utf8InTheCLocale", "C", "\xC3\xA9+1\r", Unknown("\xC3\xA9")},
        {"ThreeByteCharacters", "C", "\xE4\xB8\xAD\xE6\x96\x87*2\r",
         Unknown("\xE4\xB8\xAD\xE6\x96\x87")},
        // U+0103 and U+010D: their low bytes are Ctrl-C and Enter.
        {"CharactersAboveLatin1", "C", "\xC4\x83\xC4\x8D\r", Unknown("\xC4\x83\xC4\x8D")},
        {"FourByteCharacter", "C.UTF-8", "\xF0\x9F\x98\x80\r", Unknown("\xF0\x9F\x98\x80")},
        // Backspace takes the whole character, Ctrl-A goes to the start.
        {"BackspaceDeletesACharacter", "C.UTF-8",
         "\xC3\xA9\x7f"
         "2+1\r",
         "3\n"},
        {"InsertedBeforeTheLine", "C.UTF-8", "+1\x01\xC3\xA9\r", Unknown("\xC3\xA9")},
        // Bytes outside UTF-8 reach the line as themselves.
        {"Latin1Byte", "C.UTF-8", "\xE9+1\r", Unknown("\\351")},
        {"CutSequence", "C", "\xC3+1\r", Unknown("\\303")},
        {"LoneContinuationBytes", "C", "A\x80\xBF\r", Unknown("A\\200\\277")},
        // The code points that stand for such bytes, typed, keep their bytes.
        {"CharacterOfTheByteRange", "C", "\xF4\x8F\xBF\xA9\r", Unknown("\xF4\x8F\xBF\xA9")},
    }),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

// The line on the screen shows a byte outside UTF-8 as the report of the
// line shows it, and a backslash likewise, typed or edited.
struct EchoCase {
  std::string name;
  std::string keys;    // ending with Enter
  std::string screen;  // the echo of the line and its answer, up to the next prompt
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class EchoTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoTest, ShowsWhatTheReportShows) {
  const EchoCase& c = GetParam();
  TerminalTallix tallix({}, TerminalTallix::Output::kTerminal, std::nullopt, {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
  tallix.Type(c.keys);
  EXPECT_EQ(tallix.ReadUntil(kPrompt), c.screen + kPrompt);
}

INSTANTIATE_TEST_SUITE_P(Keys, EchoTest,
                         ::testing::ValuesIn(std::vector<EchoCase>{
                             {"Latin1Byte", "\xE9+1\r", "\\351+1\n" + Unknown("\\351")},
                             {"Backslash", "a\\b\r", "a\\\\b\n" + Unknown("a\\\\b")},
                             // A backslash and digits typed are the characters they are.
                             {"BackslashAndDigits", "\\351\r", "\\\\351\n" + Unknown("\\\\351")},
                         }),
                         [](const ::testing::TestParamInfo<EchoCase>& info) {
                           return info.param.name;
                         });

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The history of one session is there at the next, in the file that the XDG
// base directory rules name.
TEST(HistoryTest, KeptBetweenSessions) {
  const std::string state = MakeTemporaryDirectory();
  {
    TerminalTallix first({}, TerminalTallix::Output::kTerminal, state);
    ASSERT_EQ(first.ReadUntil(kPrompt), kPrompt);
    first.Type("6*7\r");
    ASSERT_EQ(first.ReadUntil(kPrompt), std::string("6*7\n42\n") + kPrompt);
    first.Type("quit\r");
    ASSERT_EQ(first.Wait(), 0);
  }
  EXPECT_NE(ReadFile(state + "/tallix/history").find("6*7"), std::string::npos);
  TerminalTallix second({}, TerminalTallix::Output::kTerminal, state);
  ASSERT_EQ(second.ReadUntil(kPrompt), kPrompt);
  second.Type("\x10\r");
  EXPECT_NE(second.ReadUntil(kPrompt).find("\n42\n"), std::string::npos);
  std::filesystem::remove_all(state);
}

TEST(HistoryTest, DefaultsToTheHomeDirectory) {
  const std::string home = MakeTemporaryDirectory();
  {
    TerminalTallix tallix({}, TerminalTallix::Output::kTerminal, "", {"HOME=" + home});
    ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
    tallix.Type("1+1\r");
    ASSERT_EQ(tallix.ReadUntil(kPrompt), std::string("1+1\n2\n") + kPrompt);
    tallix.Type("quit\r");
    ASSERT_EQ(tallix.Wait(), 0);
  }
  EXPECT_NE(ReadFile(home + "/.local/state/tallix/history").find("1+1"), std::string::npos);
  std::filesystem::remove_all(home);
}

// However long the sessions, the file keeps the last lines only.
TEST(HistoryTest, Bounded) {
  const std::string state = MakeTemporaryDirectory();
  {
    TerminalTallix tallix({}, TerminalTallix::Output::kTerminal, state);
    ASSERT_EQ(tallix.ReadUntil(kPrompt), kPrompt);
    for (int i = 0; i < 1100; ++i) {
      tallix.Type(std::to_string(i) + "\r");
      ASSERT_NE(tallix.ReadUntil(kPrompt).find(kPrompt), std::string::npos) << i;
    }
    tallix.Type("quit\r");
    ASSERT_EQ(tallix.Wait(), 0);
  }
  const std::string history = ReadFile(state + "/tallix/history");
  EXPECT_LE(std::count(history.begin(), history.end(), '\n'), 1001);
  EXPECT_NE(history.find("\n1099\n"), std::string::npos);
  EXPECT_EQ(history.find("\n50\n"), std::string::npos);
  std::filesystem::remove_all(state);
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
