// Cancelling a calculation: from another thread, from a handler and from the
// message hook. A cancel stops the calculation before its next step with
// error 8, as the work bound stops it, and leaves nothing behind for the
// next Calculate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "component/plain/plain_program.h"
#include "component/plain/plain_text.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/pending_operation.h"
#include "component/rules/signs.h"
#include "component/rules/stop_check.h"
#include "component/tallix_core.h"
#include "tallix/evaluate.h"
#include "tallix/message_hook.h"
#include "tallix/tallix.h"
#include "tests/support/hostile_texts.h"

namespace tallix {
namespace {

const char kCancelled[] = "error 8 Calculation cancelled";

// Which of the host's turns asks for the cancel.
enum class CancelFrom { kGetVariable, kError, kMessageHook };

struct CancelRow {
  const char* name;
  const char* text;
  CancelFrom from;
  std::vector<std::string> events;
};

void PrintTo(const CancelRow& row, std::ostream* os) { *os << row.name; }

struct CancelOutcome {
  std::vector<std::string> events;
  double value = -1;
  bool failed = false;
  int error_number = 0;
  std::string expression;
};

// Calculates `row.text` with A = 100 (every other name refused), the named
// turn calling Cancel the first time it runs.
CancelOutcome CalculateCancelling(const CancelRow& row, bool plain_path) {
  detail::SetPlainPathEnabled(plain_path);
  TTallix calc(nullptr);
  CancelOutcome out;
  bool cancelled = false;
  const auto cancel_once = [&](CancelFrom from) {
    if (row.from == from && !cancelled) {
      cancelled = true;
      calc.Cancel();
    }
  };
  calc.OnGetVariable = [&](std::string name, Real& value, bool& accepted) {
    out.events.push_back("get " + name);
    accepted = name == "A";
    if (accepted) value = RealFromDouble(100);
    cancel_once(CancelFrom::kGetVariable);
  };
  calc.OnError = [&](int number, std::string text) {
    out.events.push_back("error " + std::to_string(number) + " " + text);
    cancel_once(CancelFrom::kError);
  };
  SetProcessMessagesHook([&] {
    out.events.push_back("messages");
    cancel_once(CancelFrom::kMessageHook);
  });
  calc.Expression = row.text;
  calc.Calculate();
  SetProcessMessagesHook(nullptr);
  detail::SetPlainPathEnabled(true);
  out.value = calc.Value().ToDouble();
  out.failed = calc.ErrorFlag();
  out.error_number = calc.ErrorNumber();
  out.expression = calc.Expression;
  return out;
}

const CancelRow kCancelRows[] = {
    {"NameHandlerStopsTheNextOperation",
     "A * 2 + 3",
     CancelFrom::kGetVariable,
     {"get A", kCancelled}},
    // A lone name in a group is asked after the group's turn of the hook.
    {"NameHandlerStopsTheNextGroup",
     "(A)+(1+2)",
     CancelFrom::kGetVariable,
     {"messages", "get A", kCancelled}},
    // The first group's report is kept; the second group is not reduced.
    {"ErrorHandlerStopsTheNextGroup",
     "(1/0)+(2*3)",
     CancelFrom::kError,
     {"error 1 Divide by Zero", kCancelled}},
    {"HookStopsAfterItsTurn", "(1+2)*(3+4)", CancelFrom::kMessageHook, {"messages", kCancelled}},
    // Rewritten on every path (a factorial): the hook's turn still stops it.
    {"HookStopsARewrittenText", "(3!+1)*2", CancelFrom::kMessageHook, {"messages", kCancelled}},
};

class CancelTest : public ::testing::TestWithParam<std::tuple<CancelRow, bool>> {};

TEST_P(CancelTest, StopsBeforeTheNextStep) {
  const auto& [row, plain_path] = GetParam();
  const CancelOutcome out = CalculateCancelling(row, plain_path);
  EXPECT_EQ(out.events, row.events);
  EXPECT_EQ(out.value, 0);
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(out.error_number, kErrorCancelled);
  EXPECT_EQ(out.expression.find(' '), std::string::npos) << out.expression;
}

INSTANTIATE_TEST_SUITE_P(Rows, CancelTest,
                         ::testing::Combine(::testing::ValuesIn(kCancelRows), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Plain" : "_Rewritten");
                         });

// A text that would show the host hundreds of megabytes of names over many
// seconds stops once another thread cancels it.
TEST(CancelFromAnotherThread, StopsALongCalculation) {
  TTallix calc(nullptr);
  std::promise<void> started;
  std::atomic<int> names{0};
  calc.OnGetVariable = [&](std::string, Real&, bool&) {
    if (names++ == 0) started.set_value();
  };
  std::vector<int> reports;
  calc.OnError = [&](int number, std::string) { reports.push_back(number); };
  std::thread canceller([&calc, started = started.get_future()]() mutable {
    started.wait();
    calc.Cancel();
  });
  calc.Expression = testing_support::NamesGrowingWithDepth(100'000);
  calc.Calculate();
  canceller.join();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), kErrorCancelled);
  EXPECT_TRUE(calc.ErrorFlag());
  EXPECT_EQ(calc.Value().ToDouble(), 0);
}

// The same, made deterministic: the handler waits until the other thread's
// Cancel has returned.
TEST(CancelFromAnotherThread, IsSeenAtTheNextStep) {
  TTallix calc(nullptr);
  std::vector<std::string> events;
  calc.OnGetVariable = [&](std::string name, Real& value, bool& accepted) {
    events.push_back("get " + name);
    std::thread([&calc] { calc.Cancel(); }).join();
    value = RealFromDouble(100);
    accepted = true;
  };
  calc.OnError = [&](int number, std::string text) {
    events.push_back("error " + std::to_string(number) + " " + text);
  };
  calc.Expression = "A*2+B";
  calc.Calculate();
  EXPECT_EQ(events, (std::vector<std::string>{"get A", kCancelled}));
  EXPECT_EQ(calc.Value().ToDouble(), 0);
}

// A cancel asked for while nothing calculates, or left from a cancelled
// calculation, does not reach the next one; nor does a cancel count as work.
TEST(CancelAfterwards, TheNextCalculationIsUntouched) {
  TTallix calc(nullptr);
  std::vector<int> reports;
  calc.OnError = [&](int number, std::string) { reports.push_back(number); };
  calc.OnGetVariable = [&](std::string, Real& value, bool& accepted) {
    calc.Cancel();
    value = RealFromDouble(1);
    accepted = true;
  };
  calc.Expression = "A+1";
  calc.Calculate();
  ASSERT_EQ(reports, std::vector<int>{kErrorCancelled});

  calc.Cancel();  // dropped: nothing calculates
  calc.OnGetVariable = nullptr;
  calc.MaxWork = 2;  // exactly the two operations
  calc.Expression = "2+3*4";
  calc.Calculate();
  EXPECT_EQ(reports, std::vector<int>{kErrorCancelled});
  EXPECT_FALSE(calc.ErrorFlag());
  EXPECT_EQ(calc.Value().ToDouble(), 14);
}

TEST(EvaluateCancel, StopsOnceTheFlagIsSet) {
  std::atomic<bool> cancel{false};
  const Options options{.cancel = &cancel};
  EXPECT_EQ(Evaluate("2+3", {}, options).text, "5");

  const Result stopped =
      Evaluate("A*2+3", Variables([&cancel](std::string_view) -> std::optional<double> {
                 cancel = true;
                 return 1.0;
               }),
               options);
  EXPECT_EQ(stopped.reports, (std::vector<Report>{{kErrorCancelled, "Calculation cancelled"}}));
  EXPECT_TRUE(stopped.failed);
  EXPECT_EQ(stopped.text, "0");

  // The flag is the caller's: it stays set, and the next call stops at once.
  EXPECT_EQ(Evaluate("2+3", {}, options).reports,
            (std::vector<Report>{{kErrorCancelled, "Calculation cancelled"}}));
}

// Each loop that runs over a whole text reads the request within a bounded
// number of units: with the request set, a text far longer than the
// interval stops it, whatever the stage.
struct LongLoopRow {
  const char* name;
  std::function<void(const std::string&)> stage;
};

void PrintTo(const LongLoopRow& row, std::ostream* os) { *os << row.name; }

class LongLoopTest : public ::testing::TestWithParam<LongLoopRow> {};

TEST_P(LongLoopTest, ReadsTheRequest) {
  std::string text = "1";
  while (text.size() < 8 * detail::StopCheck::kInterval + 8 * detail::StopCheck::kBlock) {
    text += "+-1";
  }
  const std::atomic<bool> request{true};
  detail::StopCheck check(request);
  const detail::ScopedStopCheck during(&check);
  EXPECT_THROW(GetParam().stage(text), detail::CancelRequested);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LongLoopTest,
    ::testing::ValuesIn(std::vector<LongLoopRow>{
        {"StripBlanks", [](const std::string& t) { detail::StripBlanks(t, ','); }},
        {"ParenthesesBalanced", [](const std::string& t) { detail::ParenthesesBalanced(t); }},
        {"Compile",
         [](const std::string& t) {
           detail::PlainProgram program;
           detail::CompilePlain(t, program);
         }},
        {"ToText", [](const std::string& t) { detail::ToText(t); }},
        {"FoldSignRuns", [](const std::string& t) { detail::FoldSignRuns(t); }},
        {"ImplicitMultiplication",
         [](const std::string& t) { detail::InsertImplicitMultiplication(detail::ToText(t)); }},
        {"MarkExponentSigns",
         [](const std::string& t) {
           detail::Text text = detail::ToText(t);
           detail::MarkExponentSigns(text);
         }},
        {"PendingOperation",
         [](const std::string& t) { detail::HasPendingOperation(detail::ToText(t)); }},
        // The compiler's table of values, grown while nothing else counts:
        // its zeroing and refilling count on their own.
        {"ValueTable",
         [](const std::string&) {
           std::vector<std::string> names;
           std::vector<double> values;
           std::vector<std::uint32_t> table;
           detail::PlainCompileNotes notes(names, values, table);
           for (std::size_t i = 0; i < 8 * detail::StopCheck::kInterval; ++i) {
             notes.ValueIndex(static_cast<double>(i));
           }
         }},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Cancelled from another thread, a 16 MB text stops within a bound far
// above the milliseconds it takes (bench/cancel_bench.cc measures them) and
// far below the half second that reading the whole text once took.
TEST(CancelFromAnotherThread, StopsALongTextInEveryPhase) {
  using Clock = std::chrono::steady_clock;
  std::string plain = "1";
  while (plain.size() < (std::size_t{16} << 20)) plain += "+1";
  const std::string texts[] = {plain, plain + "+3!", "(" + plain + ")"};
  for (const std::string& text : texts) {
    for (const int delay_ms : {5, 50}) {
      std::atomic<bool> cancel{false};
      Clock::time_point sent;
      std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        sent = Clock::now();
        cancel = true;
      });
      const Result r = Evaluate(text, {}, {.cancel = &cancel});
      const Clock::time_point returned = Clock::now();
      canceller.join();
      EXPECT_EQ(r.reports, (std::vector<Report>{{kErrorCancelled, "Calculation cancelled"}}));
      EXPECT_LT(returned - sent, std::chrono::milliseconds(150))
          << text.size() << " characters, cancelled after " << delay_ms << " ms";
    }
  }
}

}  // namespace
}  // namespace tallix
