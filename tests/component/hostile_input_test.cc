// Texts no sensible user types, through Calculate: each has one clear
// outcome, and none may crash, hang, overflow the stack or be cut short.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tests/component/calculate_table.h"
#include "tests/component/recording_host.h"
#include "tests/support/case_names.h"
#include "tests/support/hostile_texts.h"

namespace tallix::testing {
namespace {

using testing_support::kMegabyte;
using testing_support::PrintTo;
using testing_support::Repeat;

struct HostileCase {
  const char* name;
  std::string (*text)();
  std::string value;  // read with ParseOperand
  // The events in order; a name is appended to each "get NAME refused" and
  // "error 3 Unrecognized Variable NAME" entry by `name_of`.
  std::vector<std::string> events = {};
  std::string (*name_of)() = nullptr;
  bool failed = false;
};

const std::string kRefused = "get ";
const std::string kUnknown = "error 3 Unrecognized Variable ";

// The events of one refused name.
std::vector<std::string> Refused() { return {kRefused, kUnknown}; }

Outcome Expected(const HostileCase& c, const std::string& text) {
  Outcome o;
  int code = 0;
  tallix::ParseOperand(c.value, o.value, code);
  o.expression = Stripped(text);
  o.error_flag = c.failed;
  for (std::string event : c.events) {
    if (c.name_of != nullptr && event == kRefused) event += c.name_of() + " refused";
    if (c.name_of != nullptr && event == kUnknown) event += c.name_of();
    if (event.rfind("error ", 0) == 0) {
      o.error_number = event[6] - '0';
      o.error_text = event.substr(8);
    }
    o.events.push_back(event);
  }
  return o;
}

// A failure shows the start of each outcome only: some hold megabytes.
std::string Head(const Outcome& o) {
  std::ostringstream os;
  PrintTo(o, &os);
  std::string s = os.str();
  if (s.size() > 2000) s = s.substr(0, 2000) + "...";
  return s;
}

const std::vector<HostileCase> kCases = {
    {"MegabyteSum", testing_support::MegabyteSum, "524298"},
    {"SixteenMegabyteNumber", testing_support::SixteenMegabyteNumber, "1"},
    {"SixteenMegabytesOfBlanks", testing_support::SixteenMegabyteBlanks, "2"},
    {"NestedAMillionDeep", [] { return testing_support::NestedAroundOne(1'000'000); }, "1"},
    {"AMillionUnclosedParentheses",
     [] { return std::string(1'000'000, '(') + "1"; },
     "0",
     {"error 2 Unbalanced parentheses"},
     nullptr,
     true},
    {"AMillionUnopenedParentheses",
     [] { return "1" + std::string(1'000'000, ')'); },
     "0",
     {"error 2 Unbalanced parentheses"},
     nullptr,
     true},
    {"AMillionParenthesesClosedBeforeOpened",
     [] { return std::string(500'000, ')') + std::string(500'000, '('); },
     "0",
     {"error 2 Unbalanced parentheses"},
     nullptr,
     true},
    // Bytes that are no part of the syntax are part of a name.
    {"NulByte",
     [] {
       return std::string(
           "1+\0"
           "2",
           4);
     },
     "0", Refused(),
     [] {
       return std::string(
           "\0"
           "2",
           2);
     },
     true},
    {"ControlBytes", [] { return std::string("1+\x01\x1b[31m2"); }, "0", Refused(),
     [] { return std::string("\x01\x1b[31m2"); }, true},
    {"InvalidUtf8", [] { return std::string("\xff\xfe+1"); }, "0", Refused(),
     [] { return std::string("\xff\xfe"); }, true},
    // No length limit: the whole name is asked for and reported.
    {"MegabyteName", [] { return std::string(kMegabyte, 'B'); }, "0", Refused(),
     [] { return std::string(kMegabyte, 'B'); }, true},
    {"MegabyteNameInASum", [] { return std::string(kMegabyte, 'B') + "+1"; }, "0", Refused(),
     [] { return std::string(kMegabyte, 'B'); }, true},
    // 10,000 digits reach beyond the extended range while they are read, so
    // the text is no number: it is asked for as a name.
    {"TenThousandDigits", [] { return std::string(10'000, '1'); }, "0", Refused(),
     [] { return std::string(10'000, '1'); }, true},
    {"TenThousandFractionDigits", [] { return "0." + std::string(10'000, '3'); }, "0", Refused(),
     [] { return "0." + std::string(10'000, '3'); }, true},
    // Read as 1 / 10^10000: below the range, so 0.
    {"TenThousandDigitsTooSmall", [] { return "0." + std::string(9'999, '0') + "1"; }, "0"},
    {"TenThousandDigitsInASum", [] { return std::string(10'000, '7') + "+1"; }, "0", Refused(),
     [] { return std::string(10'000, '7'); }, true},
    {"HugeExponent", [] { return std::string("1E99999999999"); }, "0", Refused(),
     [] { return std::string("1E99999999999"); }, true},
    {"HugeNegativeExponent", [] { return std::string("1E-99999999999"); }, "0", Refused(),
     [] { return std::string("1E-99999999999"); }, true},
    {"HugeExponentInASum", [] { return std::string("2+1E99999999999"); }, "0", Refused(),
     [] { return std::string("1E99999999999"); }, true},
    {"MegabyteOfMinusSigns", [] { return std::string(kMegabyte, '-') + "1"; }, "1"},
    {"MegabyteAndOneMinusSigns", [] { return std::string(kMegabyte + 1, '-') + "1"; }, "-1"},
    {"MegabyteOfSignsBetweenNumbers", [] { return "2" + Repeat("-+", kMegabyte / 2) + "1"; }, "3"},
    {"MegabyteOfPlusSigns", [] { return std::string(kMegabyte, '+') + "5"; }, "5"},
    // A line end is no blank: it stays in the operand next to it.
    {"CarriageReturnLineFeed", [] { return std::string("1+2\r\n"); }, "0", Refused(),
     [] { return std::string("2\r\n"); }, true},
    {"CarriageReturnAlone", [] { return std::string("1+2\r3*4"); }, "0", Refused(),
     [] { return std::string("2\r3"); }, true},
};

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, HasItsOneOutcome) {
  const HostileCase& c = GetParam();
  SetRegionalSettings(RegionalSettings{'.', ','});
  const std::string text = c.text();
  Outcome actual = RunTallix(text, StandardHost());
  actual.events = WithoutMessages(actual.events);
  const Outcome expected = Expected(c, text);
  EXPECT_TRUE(actual == expected) << "TTallix:" << Head(actual) << "expected:" << Head(expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallix::testing
