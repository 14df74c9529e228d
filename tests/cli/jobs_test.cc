// -j N: lines calculated on several threads are answered exactly as on one,
// and output written in blocks still answers a conversation line by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "run_case.h"
#include "run_program.h"

namespace tallix::testing {
namespace {

// A sanitizer adds memory of its own to each thread, so a peak compared
// between one thread and four says nothing under it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALLIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALLIX_TEST_SANITIZED 1
#endif
#endif
#ifdef TALLIX_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Every row of every table of RunTest again on three threads: the same
// bytes on both streams and the same exit status.
TEST_P(RunTest, SameOnThreeThreads) {
  const RunCase& c = GetParam();
  std::vector<std::string> args = {"-j", "3"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramResult result = RunTallix(args, c.input);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, RunTest,
    ::testing::ValuesIn(std::vector<RunCase>{
        {"EveryCore", {"-j", "0", "1+2", "3*4"}, "", "3\n12\n", "", 0},
        {"LongForm", {"--jobs=2"}, "1+2\n", "3\n", "", 0},
        {"NotANumber",
         {"-j", "x", "1"},
         "",
         "",
         "tallix: --jobs: 'x' is not a whole number of threads from 0 to 1024\n"
         "Try 'tallix --help' for more information.\n",
         2},
        {"TooMany",
         {"-j", "1025", "1"},
         "",
         "",
         "tallix: --jobs: '1025' is not a whole number of threads from 0 to 1024\n"
         "Try 'tallix --help' for more information.\n",
         2},
        // A line that asks for ans waits for the line before it, however
        // the name is made: 'a(n)s' asks for "ans" too.
        {"AnsAfterAFailedLine",
         {"-j", "4"},
         "2\n1/0\na(n)s+1\n",
         "2\n0\n3\n",
         "tallix: stdin:2: error 1: Divide by Zero\n",
         1},
    }),
    CaseName);

// Lines of every kind, seeded: definitions (some refused, some failing),
// ans spelled in several ways, comments, names known and unknown, errors,
// exceptions and silent stops, enough of them for many batches.
std::string GeneratedLines(unsigned seed, int count) {
  std::mt19937 random(seed);
  const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  const std::vector<std::string> operands = {"1",   "2.5",   "7", "1E3",  "0.1", "x",  "y",
                                             "ans", "a(n)s", "q", "1e99", "(2)", "3!", "A"};
  const std::vector<std::string> operators = {"+", "-", "*", "/", "^", "%", "=", "<"};
  std::string lines;
  for (int i = 0; i < count; ++i) {
    switch (pick(40)) {
      case 0:
        lines += "x := " + operands[pick(operands.size())] + "+" + std::to_string(i) + "\n";
        continue;
      case 1:
        lines += "y:=ans*2\n";
        continue;
      case 2:
        lines += "# a comment\n";
        continue;
      case 3:
        lines += "1 := 2\n";  // refused
        continue;
      case 4:
        lines += "5*-\n";  // stops without a report
        continue;
      case 5:
        lines += "\n";
        continue;
    }
    std::string line = operands[pick(operands.size())];
    for (int terms = pick(6); terms > 0; --terms) {
      line += operators[pick(operators.size())] + operands[pick(operands.size())];
    }
    lines += line + "\n";
  }
  return lines;
}

struct ThreadsCase {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class GeneratedLinesTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(GeneratedLinesTest, AnswerAsOnOneThread) {
  constexpr unsigned kSeed = 2027;
  const std::string input = GeneratedLines(kSeed, 9000);
  std::vector<std::string> one = {"-D", "A=4", "-f", "-"};
  one.insert(one.end(), GetParam().options.begin(), GetParam().options.end());
  std::vector<std::string> four = one;
  four.insert(four.begin(), {"-j", "4"});

  const ProgramResult expected = RunTallix(one, input);
  ASSERT_EQ(expected.exit_code, 1) << "seed " << kSeed;  // some lines fail
  const ProgramResult result = RunTallix(four, input);
  EXPECT_EQ(result.exit_code, expected.exit_code) << "seed " << kSeed;
  EXPECT_TRUE(result.out == expected.out) << "seed " << kSeed;
  EXPECT_TRUE(result.err == expected.err) << "seed " << kSeed;

  // Where the two streams meet, their lines keep their order.
  const Streams merged = {.errors_to_output = true};
  EXPECT_TRUE(RunTallixWith(four, merged, input).out == RunTallixWith(one, merged, input).out)
      << "seed " << kSeed;
}

INSTANTIATE_TEST_SUITE_P(Options, GeneratedLinesTest,
                         ::testing::ValuesIn(std::vector<ThreadsCase>{
                             {"Text", {}},
                             {"Json", {"--json"}},
                             {"Steps", {"--steps"}},
                             {"SmallWorkBound", {"--max-work", "12"}},
                             {"NoDefinitions", {"--no-definitions"}},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers too long to keep for their turn (the steps of long sums, the
// JSON records of many names), among short lines, are calculated in their
// turn instead, with the same bytes.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

struct LongAnswerCase {
  const char* name;
  const char* mode;
  int terms;  // of the long lines
};

void PrintTo(const LongAnswerCase& c, std::ostream* os) { *os << c.name; }

class LongAnswerTest : public ::testing::TestWithParam<LongAnswerCase> {};

TEST_P(LongAnswerTest, AsOnOneThread) {
  const LongAnswerCase& c = GetParam();
  std::string input;
  for (int i = 0; i < 300; ++i) {
    std::string sum = "A";
    for (int terms = 0; terms < (i % 3 == 0 ? c.terms : 2); ++terms) sum += "+A";
    input += sum + (i % 50 == 0 ? "/0" : "") + "\n";
  }
  // The answers go to files, so that this process stays small for the
  // peak memory of each run (a child counts what it was forked from).
  const std::string directory = MakeTemporaryDirectory();
  const std::string one_file = directory + "/one";
  const std::string four_file = directory + "/four";
  std::ofstream(one_file).flush();
  std::ofstream(four_file).flush();
  const ProgramResult one = RunTallixWith({"-D", "A=1", c.mode}, {.output_file = one_file}, input);
  const ProgramResult four =
      RunTallixWith({"-j", "4", "-D", "A=1", c.mode}, {.output_file = four_file}, input);
  EXPECT_EQ(four.exit_code, one.exit_code);
  EXPECT_EQ(four.err, one.err);
  // Not the answers of a batch kept whole (tens of megabytes of steps), but
  // a little more than on one thread.
  if (!kSanitized) {
    EXPECT_LT(four.max_rss_kb, one.max_rss_kb + 16 * 1024);
  }
  EXPECT_TRUE(ReadWhole(four_file) == ReadWhole(one_file));
  std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Modes, LongAnswerTest,
                         ::testing::ValuesIn(std::vector<LongAnswerCase>{
                             {"Steps", "--steps", 600},
                             {"Json", "--json", 2000},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program can hold a conversation on threads too: each answer comes
// before the next question, definitions and ans included.
TEST(JobsConversationTest, AnswersEachLineAtOnce) {
  PipedTallix tallix({"-j", "4"});
  tallix.Write("r := 2\n");
  EXPECT_EQ(tallix.ReadLine(), "2");
  tallix.Write("3*r^2\n");
  EXPECT_EQ(tallix.ReadLine(), "12");
  tallix.Write("ans+1\n1/0\n");
  EXPECT_EQ(tallix.ReadLine(), "13");
  EXPECT_EQ(tallix.ReadLine(), "0");
  EXPECT_EQ(tallix.Finish(), 1);
}

}  // namespace
}  // namespace tallix::testing
