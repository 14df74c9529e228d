// Where the program's lines come from (arguments, files, standard input),
// how its messages say where a line failed, and what happens when an input
// cannot be read or the results cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace tallix::testing {
namespace {

// A directory of input files that goes with the test.
class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string File(const std::string& name, const std::string& text) {
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string directory_ = MakeTemporaryDirectory();
};

TEST_F(FilesTest, EachLineOfEachFileThenTheArguments) {
  const std::string first = File("first", "1+1\n2*(3\n");
  const std::string second = File("second", "10\r\n20");
  const ProgramResult result = RunTallix({"-f", first, "--file", second, "7", "1/0"});
  EXPECT_EQ(result.out, "2\n0\n10\n20\n7\n0\n");
  EXPECT_EQ(result.err, "tallix: " + first + ":2: error 2: Unbalanced parentheses\n" +
                            "tallix: argument 2: error 1: Divide by Zero\n");
  EXPECT_EQ(result.exit_code, 1);
}

// A comment line of a file prints nothing and still counts for FILE:LINE.
TEST_F(FilesTest, CommentLinesCountForTheLineNumber) {
  const std::string file = File("sums", "# prices\n1+1\n  # taxes\n1/0\n");
  const ProgramResult result = RunTallix({"-f", file});
  EXPECT_EQ(result.out, "2\n0\n");
  EXPECT_EQ(result.err, "tallix: " + file + ":4: error 1: Divide by Zero\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST_F(FilesTest, DashIsStandardInputInItsTurn) {
  const std::string file = File("sums", "x := 4\n");
  const ProgramResult result = RunTallix({"-f", file, "-f", "-", "-f", file}, "x*2\n(\n");
  EXPECT_EQ(result.out, "4\n8\n0\n4\n");
  EXPECT_EQ(result.err, "tallix: stdin:2: error 2: Unbalanced parentheses\n");
  EXPECT_EQ(result.exit_code, 1);
}

// Nothing after an input that cannot be read is calculated: its lines would
// be missing from the answers.
TEST_F(FilesTest, UnreadableFileStopsTheRun) {
  const std::string file = File("good", "1\n");
  const ProgramResult missing = RunTallix({"-f", file, "-f", directory_ + "/none", "2"});
  EXPECT_EQ(missing.out, "1\n");
  EXPECT_EQ(missing.err, "tallix: " + directory_ + "/none: No such file or directory\n");
  EXPECT_EQ(missing.exit_code, 2);

  const ProgramResult directory = RunTallix({"-f", directory_, "2"});
  EXPECT_EQ(directory.out, "");
  EXPECT_EQ(directory.err, "tallix: " + directory_ + ": Is a directory\n");
  EXPECT_EQ(directory.exit_code, 2);
}

TEST_F(FilesTest, FileNameInMessagesIsEscaped) {
  const std::string file = File("a\nb\x1b", "x\n");
  const ProgramResult result = RunTallix({"-f", file});
  EXPECT_EQ(result.err,
            "tallix: " + directory_ + "/a\\012b\\033:1: error 3: Unrecognized Variable x\n");
}

struct ReadErrorCase {
  std::string name;
  Streams streams;
  std::vector<std::string> args;
  std::string err;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

class ReadErrorTest : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadErrorTest, ReportedWithExitTwo) {
  const ReadErrorCase& c = GetParam();
  const ProgramResult result = RunTallixWith(c.args, c.streams);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exit_code, 2);
}

INSTANTIATE_TEST_SUITE_P(
    StandardInput, ReadErrorTest,
    ::testing::ValuesIn(std::vector<ReadErrorCase>{
        {"Directory", {.input_file = "/"}, {}, "tallix: stdin: Is a directory\n"},
        {"Closed", {.input_closed = true}, {}, "tallix: stdin: Bad file descriptor\n"},
        {"ClosedThroughDash",
         {.input_closed = true},
         {"-f", "-"},
         "tallix: stdin: Bad file descriptor\n"},
        // Named by a path, the closed standard input is as closed.
        {"ClosedThroughDevStdin",
         {.input_closed = true},
         {"-f", "/dev/stdin"},
         "tallix: /dev/stdin: Bad file descriptor\n"},
        {"ClosedThroughDevFd",
         {.input_closed = true},
         {"-f", "/dev/fd/0"},
         "tallix: /dev/fd/0: Bad file descriptor\n"},
        {"DirectoryThroughDash",
         {.input_file = "/"},
         {"-f", "-"},
         "tallix: stdin: Is a directory\n"},
    }),
    [](const ::testing::TestParamInfo<ReadErrorCase>& info) { return info.param.name; });

// Only the closed stream is refused: /dev/null stays a file, and an open
// standard input can be named.
TEST(ClosedInputTest, OpenStreamsAndOtherFilesStillRead) {
  EXPECT_EQ(RunTallixWith({"-f", "/dev/null", "1"}, {.input_closed = true}).out, "1\n");
  const ProgramResult named = RunTallix({"-f", "/dev/stdin"}, "1+1\n");
  EXPECT_EQ(named.out, "2\n");
  EXPECT_EQ(named.exit_code, 0);
}

// Messages show what the input held without letting it act on the terminal;
// standard output and the JSON keep the bytes.
TEST(EscapingTest, ControlBytesInMessagesAreShownNotSent) {
  const ProgramResult result = RunTallix({}, "\x1b[31m5\nA\xE9\\\n");
  EXPECT_EQ(result.err,
            "tallix: stdin:1: error 3: Unrecognized Variable \\033[31m5\n"
            "tallix: stdin:2: error 3: Unrecognized Variable A\\351\\\\\n");
  EXPECT_EQ(result.out, "0\n0\n");
}

TEST(EscapingTest, StepsKeepTheBytes) {
  const ProgramResult result = RunTallix({"--steps", "-D", "\x01=2", "(\x01)*3+1"});
  EXPECT_EQ(result.out, "  \x01*3+1\n  6+1\n  7\n7\n");
}

TEST(EscapingTest, UsageErrorsAreEscaped) {
  const ProgramResult result = RunTallix({"--decimal", "\x1b"});
  EXPECT_EQ(result.err,
            "tallix: --decimal '\\033' cannot be a separator: it is a control character\n"
            "Try 'tallix --help' for more information.\n");
  EXPECT_EQ(result.exit_code, 2);
}

// A sum whose every step prints a long text: once the reader has gone, the
// program must stop at the first failed write instead of calculating on.
std::string LongSum() {
  std::string sum = "1";
  for (int i = 0; i < 100000; ++i) sum += "+1";
  return sum;
}

TEST(WriteErrorTest, StepsStopWhenTheReaderHasGone) {
  const ProgramResult result =
      RunTallixWith({"--steps", "-f", "-"}, {.output_reader_gone = true}, LongSum() + "\n");
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "tallix: write error: Broken pipe\n");
}

TEST(WriteErrorTest, FullDiskStopsAtTheFirstLine) {
  const ProgramResult result = RunTallixWith({}, {.output_file = "/dev/full"}, "1\n1/0\n2\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "tallix: write error: No space left on device\n");
}

// --help and --version fail as the results do when they cannot be written.
struct InformationWriteCase {
  std::string name;
  std::string flag;
  Streams streams;
  std::string err;
};

void PrintTo(const InformationWriteCase& c, std::ostream* os) { *os << c.name; }

class InformationWriteTest : public ::testing::TestWithParam<InformationWriteCase> {};

TEST_P(InformationWriteTest, SaysWhyAndExitsOne) {
  const InformationWriteCase& c = GetParam();
  const ProgramResult result = RunTallixWith({c.flag}, c.streams);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.exit_code, 1);
}

const std::string kFull = "tallix: write error: No space left on device\n";
const std::string kClosed = "tallix: write error: Bad file descriptor\n";

INSTANTIATE_TEST_SUITE_P(
    Outputs, InformationWriteTest,
    ::testing::ValuesIn(std::vector<InformationWriteCase>{
        {"HelpToAFullDisk", "--help", {.output_file = "/dev/full"}, kFull},
        {"VersionToAFullDisk", "--version", {.output_file = "/dev/full"}, kFull},
        {"HelpToAClosedOutput", "--help", {.output_closed = true}, kClosed},
        {"VersionToAClosedOutput", "--version", {.output_closed = true}, kClosed},
    }),
    [](const ::testing::TestParamInfo<InformationWriteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tallix::testing
