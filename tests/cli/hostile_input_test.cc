// Texts no sensible user types, through the tallix program on standard
// input: each has one clear outcome, and memory stays flat however many
// lines arrive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/support/case_names.h"
#include "tests/support/hostile_texts.h"

namespace tallix::testing {
namespace {

using testing_support::kMegabyte;
using testing_support::PrintTo;

struct HostileRun {
  const char* name;
  std::vector<std::string> args;
  std::string (*input)();
  std::string out;
  std::string (*err)() = [] { return std::string(); };
  int exit_code = 0;
};

// Each expression is the first line of standard input.
std::string Unknown(const std::string& name) {
  return "tallix: stdin:1: error 3: Unrecognized Variable " + name + "\n";
}

const std::string kUnbalanced = "tallix: stdin:1: error 2: Unbalanced parentheses\n";

// A JSON line for one refused name; `json_name` is the name as JSON writes it.
std::string RefusedJson(const std::string& json_expression, const std::string& json_name) {
  return R"({"expression":")" + json_expression + R"(","expression_after":")" + json_expression +
         R"(","events":[{"type":"get","name":")" + json_name +
         R"(","accepted":false},{"type":"error","number":3,"text":"Unrecognized Variable )" +
         json_name + R"("}],"value":"0","display":"0","exception":null})" + "\n";
}

std::string UsageError(const std::string& message) {
  return "tallix: " + message + "\nTry 'tallix --help' for more information.\n";
}

// `n` replacement characters, U+FFFD, in UTF-8.
std::string Fffd(int n) { return testing_support::Repeat("\xef\xbf\xbd", n); }

const std::vector<HostileRun> kRuns = {
    {"MegabyteSum", {}, [] { return testing_support::MegabyteSum() + "\n"; }, "524298\n"},
    // Also the last line, without a line feed.
    {"SixteenMegabyteNumberLastLine", {}, testing_support::SixteenMegabyteNumber, "1\n"},
    {"SixteenMegabytesOfBlanks",
     {},
     [] { return testing_support::SixteenMegabyteBlanks() + "\n"; },
     "2\n"},
    {"NestedAMillionDeep",
     {},
     [] { return testing_support::NestedAroundOne(1'000'000) + "\n"; },
     "1\n"},
    {"AMillionUnclosedParentheses",
     {},
     [] { return std::string(1'000'000, '(') + "1\n"; },
     "0\n",
     [] { return kUnbalanced; },
     1},
    {"AMillionUnopenedParentheses",
     {},
     [] { return "1" + std::string(1'000'000, ')') + "\n"; },
     "0\n",
     [] { return kUnbalanced; },
     1},
    {"MegabyteName",
     {},
     [] { return std::string(kMegabyte, 'B') + "\n"; },
     "0\n",
     [] { return Unknown(std::string(kMegabyte, 'B')); },
     1},
    {"TenThousandDigits",
     {},
     [] { return std::string(10'000, '1') + "\n"; },
     "0\n",
     [] { return Unknown(std::string(10'000, '1')); },
     1},
    {"HugeExponent",
     {},
     [] { return std::string("1E99999999999\n"); },
     "0\n",
     [] { return Unknown("1E99999999999"); },
     1},
    {"MegabyteOfMinusSigns", {}, [] { return std::string(kMegabyte, '-') + "1\n"; }, "1\n"},
    {"MegabyteOfPlusSigns", {}, [] { return std::string(kMegabyte, '+') + "5\n"; }, "5\n"},
    // Stray bytes reach a message escaped, so that they cannot act on the
    // terminal; standard output is the value.
    {"NulByte",
     {},
     [] {
       return std::string(
           "1+\0"
           "2\n",
           5);
     },
     "0\n",
     [] { return Unknown("\\0002"); },
     1},
    {"ControlBytes",
     {},
     [] { return std::string("1+\x01\x1b[31m2\n"); },
     "0\n",
     [] { return Unknown("\\001\\033[31m2"); },
     1},
    {"InvalidUtf8",
     {},
     [] { return std::string("\xff\xfe+1\n"); },
     "0\n",
     [] { return Unknown("\\377\\376"); },
     1},
    {"CarriageReturnAlone",
     {},
     [] { return std::string("1+2\r3*4\r\n"); },
     "0\n",
     [] { return Unknown("2\\0153"); },
     1},
    // In the JSON trace they are escaped, and nothing reaches stderr.
    {"NulByteInJson",
     {"--json"},
     [] {
       return std::string(
           "1+\0"
           "2\n",
           5);
     },
     RefusedJson(R"(1+\u00002)", R"(\u00002)"),
     [] { return std::string(); },
     1},
    {"ControlBytesInJson",
     {"--json"},
     [] { return std::string("1+\x01\x1b[31m2\n"); },
     RefusedJson(R"(1+\u0001\u001b[31m2)", R"(\u0001\u001b[31m2)"),
     [] { return std::string(); },
     1},
    // Each stray byte shows as U+FFFD, and KEY_hex beside it keeps the bytes.
    {"InvalidUtf8InJson",
     {"--json"},
     [] { return std::string("\xff\xfe+1\n"); },
     R"({"expression":")" + Fffd(2) +
         R"(+1","expression_hex":"fffe2b31",)"
         R"("expression_after":")" +
         Fffd(2) +
         R"(+1","expression_after_hex":"fffe2b31",)"
         R"("events":[{"type":"get","name":")" +
         Fffd(2) +
         R"(","name_hex":"fffe","accepted":false},)"
         R"({"type":"error","number":3,"text":"Unrecognized Variable )" +
         Fffd(2) +
         R"(",)"
         R"("text_hex":"556e7265636f676e697a6564205661726961626c6520fffe"}],)"
         R"("value":"0","display":"0","exception":null})"
         "\n",
     [] { return std::string(); },
     1},
    // A carriage return ends a line only before its line feed (or at the
    // end); alone it is part of the expression.
    {"CarriageReturnAloneInJson",
     {"--json"},
     [] { return std::string("1+2\r3*4\r\n"); },
     RefusedJson(R"(1+2\r3*4)", R"(2\r3)"),
     [] { return std::string(); },
     1},
    // A separator is one ASCII character: no byte of it may be printed raw
    // into every value, or read from every expression.
    {"DecimalLatin1Byte",
     {"--decimal", "\xe9"},
     [] { return std::string("1/2\n"); },
     "",
     [] {
       return UsageError("--decimal '\\351' cannot be a separator: it is not an ASCII character");
     },
     2},
    {"ThousandsUtf8LeadByte",
     {"--thousands", "\xc3"},
     [] { return std::string("1\n"); },
     "",
     [] {
       return UsageError("--thousands '\\303' cannot be a separator: it is not an ASCII character");
     },
     2},
    {"DecimalUtf8Character",
     {"--decimal", "\xc3\xa9"},
     [] { return std::string("1/2\n"); },
     "",
     [] {
       return UsageError(
           "--decimal '\xc3\xa9' cannot be a separator: it is not an ASCII character");
     },
     2},
    // A line longer than --max-line is refused without being kept, and the
    // lines after it are answered.
    {"LineLongerThanTheBound",
     {"--max-line", "1000"},
     [] { return "1+1\n" + testing_support::Repeat("1+", 1000) + "1\n2+2\n"; },
     "2\n0\n4\n",
     [] {
       return std::string("tallix: stdin:2: the line is longer than --max-line (1000 bytes)\n");
     },
     1},
    {"LastLineLongerThanTheBound",
     {"--max-line", "3"},
     [] { return std::string("1+1\n1+1+1"); },
     "2\n0\n",
     [] { return std::string("tallix: stdin:2: the line is longer than --max-line (3 bytes)\n"); },
     1},
    {"LineAtTheBound", {"--max-line", "3"}, [] { return std::string("1+1\r\n"); }, "2\n"},
    {"LongerThanTheBoundInJson",
     {"--json", "--max-line", "2"},
     [] { return std::string("123\n"); },
     R"js({"expression":null,"expression_after":null,"events":[],"value":"0","display":"0",)js"
     R"js("exception":null,"refused":"the line is longer than --max-line (2 bytes)"})js"
     "\n",
     [] { return std::string(); },
     1},
    {"NoBoundOnLines",
     {"--max-line", "0"},
     [] { return testing_support::MegabyteSum() + "\n"; },
     "524298\n"},
    {"MaxLineNotANumber",
     {"--max-line", "1M"},
     [] { return std::string("1\n"); },
     "",
     [] { return UsageError("--max-line: '1M' is not a whole number of bytes"); },
     2},
};

class HostileRunTest : public ::testing::TestWithParam<HostileRun> {};

TEST_P(HostileRunTest, HasItsOneOutcome) {
  const HostileRun& r = GetParam();
  const ProgramResult result = RunTallix(r.args, r.input());
  // Some streams hold megabytes: show their starts only.
  EXPECT_TRUE(result.out == r.out) << result.out.substr(0, 300);
  const std::string err = r.err();
  EXPECT_TRUE(result.err == err) << result.err.substr(0, 300);
  EXPECT_EQ(result.exit_code, r.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Runs, HostileRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that never ends: the program reads past the bound without keeping
// what it reads, and gives the input up at last, the bound given or not.
TEST(HostileInputTest, EndlessLineEndsCleanly) {
  for (const std::vector<std::string>& bound :
       {std::vector<std::string>{}, std::vector<std::string>{"--max-line", "1000"}}) {
    std::vector<std::string> args = bound;
    args.insert(args.end(), {"-f", "/dev/zero", "1+1"});
    // Under AddressSanitizer the buffers given up would linger in its quarantine.
    const ProgramResult result = RunTallix(args, {}, {"ASAN_OPTIONS=quarantine_size_mb=0"});
    const std::string max = bound.empty() ? "268435456" : "1000";
    EXPECT_EQ(result.out, "0\n2\n");
    EXPECT_EQ(result.err,
              "tallix: /dev/zero:1: the line is longer than --max-line (" + max + " bytes)\n");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_LT(result.max_rss_kb, 512 * 1024);
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLIX_TEST_UNDER_ASAN 1
#endif
#endif

// An allocation that fails is said for what it is, and the next line is
// answered. The sanitizer's allocator reserves far more address space than
// the limit allows, so it cannot run there.
TEST(HostileInputTest, LineBeyondTheMemoryIsReported) {
#ifdef TALLIX_TEST_UNDER_ASAN
  GTEST_SKIP() << "address-space limit under AddressSanitizer";
#endif
  // Tens of bytes of calculation for each byte of text: far beyond 256 MiB.
  const std::string line = testing_support::Repeat("1+", 32 * kMegabyte) + "1";
  const ProgramResult result =
      RunTallixWith({}, Streams{}, line + "\n1+1\n", std::uint64_t{256} << 20);
  EXPECT_EQ(result.out, "0\n2\n");
  EXPECT_EQ(result.err, "tallix: stdin:1: the line is too long for the memory available\n");
  EXPECT_EQ(result.exit_code, 1);
}

// A file of `lines` lines "1+1", written without holding it in memory: the
// program, forked from this process, starts with a copy of its memory, which
// its peak would count. Named for this process, so that suites run side by
// side on one machine do not write and remove each other's files.
std::string LinesFile(int lines) {
  const std::string path = ::testing::TempDir() + "tallix_lines_" + std::to_string(::getpid()) +
                           "_" + std::to_string(lines);
  std::ofstream file(path, std::ios::binary);
  for (int i = 0; i < lines; ++i) file << "1+1\n";
  return path;
}

// Each line is answered and forgotten: a million lines take no more memory
// than a hundred thousand (whose run has warmed the allocator up as much).
// Under AddressSanitizer freed memory would linger in its quarantine, so the
// program runs without one.
TEST(HostileInputTest, MemoryStaysFlatOverAMillionLines) {
  const std::vector<std::string> env = {"ASAN_OPTIONS=quarantine_size_mb=0"};
  const std::string few_lines = LinesFile(100'000);
  const std::string many_lines = LinesFile(1'000'000);
  const ProgramResult few = RunTallix({"-f", few_lines}, {}, env);
  const ProgramResult many = RunTallix({"-f", many_lines}, {}, env);
  std::remove(few_lines.c_str());
  std::remove(many_lines.c_str());
  ASSERT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(many.out.size(), 2'000'000u);
  // Keeping 5 bytes of each line would add 4.3 MB.
  EXPECT_LT(many.max_rss_kb - few.max_rss_kb, 4 * 1024)
      << "peak memory: " << few.max_rss_kb << " KB for 10^5 lines, " << many.max_rss_kb
      << " KB for 10^6";
}

// On threads too: a run holds a few batches for each thread, whatever the
// number of lines. Under AddressSanitizer each thread's allocator cache
// grows with the lines it has seen, apart from the program's own memory, so
// only the answers are checked there.
TEST(HostileInputTest, MemoryStaysFlatOverAMillionLinesOnThreads) {
  const std::vector<std::string> env = {"ASAN_OPTIONS=quarantine_size_mb=0"};
  const std::string few_lines = LinesFile(100'000);
  const std::string many_lines = LinesFile(1'000'000);
  const ProgramResult few = RunTallix({"-j", "4", "-f", few_lines}, {}, env);
  const ProgramResult many = RunTallix({"-j", "4", "-f", many_lines}, {}, env);
  std::remove(few_lines.c_str());
  std::remove(many_lines.c_str());
  ASSERT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(many.out.size(), 2'000'000u);
#ifdef TALLIX_TEST_UNDER_ASAN
  return;
#endif
  EXPECT_LT(many.max_rss_kb - few.max_rss_kb, 4 * 1024)
      << "peak memory: " << few.max_rss_kb << " KB for 10^5 lines, " << many.max_rss_kb
      << " KB for 10^6";
}

}  // namespace
}  // namespace tallix::testing
