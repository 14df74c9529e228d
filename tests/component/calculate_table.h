#ifndef TESTS_COMPONENT_CALCULATE_TABLE_H_
#define TESTS_COMPONENT_CALCULATE_TABLE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/component/recording_host.h"

namespace tallix::testing {

// One row of a Calculate table: an expression, the host that answers, and
// the whole outcome expected. Events use the notation of Outcome; the
// "messages" entries are left out of tables (CalculateMessagesTest counts
// them).
struct Row {
  const char* name;
  std::string expression;
  std::string value;  // read with ParseOperand
  std::vector<std::string> events = {};
  bool failed = false;  // ErrorFlag afterwards
  tallix::testing::Host host = StandardHost();
  std::string exception = "";
  // Expression afterwards; by default the input without blanks and ','.
  std::optional<std::string> after = std::nullopt;
  // Expressions calculated first on the same instance.
  std::vector<std::string> before = {};
  // ErrorNumber and ErrorText afterwards; by default those of the last error
  // event, or 0 and "" when there is none.
  std::optional<std::pair<int, std::string>> last_error = std::nullopt;

  Row WithHost(tallix::testing::Host h) const { return Set(&Row::host, std::move(h)); }
  Row Throwing(std::string e) const { return Set(&Row::exception, std::move(e)); }
  Row After(std::string a) const { return Set(&Row::after, std::optional(std::move(a))); }
  Row Before(std::vector<std::string> b) const { return Set(&Row::before, std::move(b)); }
  Row LastError(int number, std::string text) const {
    return Set(&Row::last_error, std::optional(std::pair(number, std::move(text))));
  }

 private:
  template <typename T, typename V>
  Row Set(T Row::*field, V v) const {
    Row copy = *this;
    copy.*field = std::move(v);
    return copy;
  }
};

// The whole outcome the row expects, its defaults filled in: the value read,
// the expression afterwards and the last error.
Outcome ExpectedOutcome(const Row& row);

// Returns `s` without blanks and ',' (the thousands separator of the
// tables), as Calculate leaves Expression.
std::string Stripped(const std::string& s);

// Shows a row as its name and expression in test names and failures.
void PrintTo(const Row& row, std::ostream* os);

// TTallix through Calculate, the step-by-step reference, TTallix through
// tallix::Evaluate, TTallix with a steps observer attached, TTallix
// rewriting every text (no plain text compiled), TTallix calculating the
// text three times on one instance with the host's answers changing between
// the calls (against the reference doing the same), tallix::Formula, and
// Formula::Columns (the row's values in the first row of a column of rows
// with other values, each row against Formula::Value and Evaluate).
enum class Impl {
  kTallix,
  kReference,
  kEvaluate,
  kObserved,
  kRewritten,
  kAgain,
  kFormula,
  kColumns
};
void PrintTo(Impl impl, std::ostream* os);

using RowParam = std::tuple<Row, Impl>;

// Runs the row on the implementation and compares the whole outcome.
void CheckRow(const Row& row, Impl impl);

std::string RowName(const ::testing::TestParamInfo<RowParam>& info);

// Whether Evaluate can show the row's outcome: it calculates once on a fresh
// instance and always answers for names, with a value or a refusal.
bool EvaluateCanRun(const Row& row);

// A Calculate table, instantiated once per table with BothImplementations.
class CalculateTableTest : public ::testing::TestWithParam<RowParam> {};

// Each row on the component, observed (without a work bound), rewriting
// every text and calculated again too, and on the reference, and through Evaluate and Formula where
// they can run.
inline auto BothImplementations(const std::vector<Row>& rows) {
  std::vector<RowParam> params;
  for (const Row& row : rows) {
    params.emplace_back(row, Impl::kTallix);
    // The observer's texts count toward a work bound (steps_test.cc).
    if (row.host.max_work == 0) params.emplace_back(row, Impl::kObserved);
    params.emplace_back(row, Impl::kRewritten);
    params.emplace_back(row, Impl::kAgain);
    params.emplace_back(row, Impl::kReference);
    if (EvaluateCanRun(row)) {
      params.emplace_back(row, Impl::kEvaluate);
      params.emplace_back(row, Impl::kFormula);
      params.emplace_back(row, Impl::kColumns);
    }
  }
  return ::testing::ValuesIn(params);
}

}  // namespace tallix::testing

#endif  // TESTS_COMPONENT_CALCULATE_TABLE_H_
