#include "tests/component/calculate_table.h"

#include <algorithm>

#include "tallix/evaluate.h"
#include "tallix/formula.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"

namespace tallix::testing {
namespace {

// Evaluate's reports arrive after the calculation, so its outcome shows the
// host's answers in order and then the reports in order; nor can it see
// whether a report came after the flag was set.
std::vector<std::string> AnswersThenReports(std::vector<std::string> events) {
  const std::string flag = " [flagged]";
  for (std::string& e : events) {
    if (e.ends_with(flag)) e.resize(e.size() - flag.size());
  }
  std::stable_partition(events.begin(), events.end(),
                        [](const std::string& e) { return e.rfind("get ", 0) == 0; });
  return events;
}

// The outcome of a Result, with the events `o` already holds.
Outcome FromResult(const Result& result, Outcome o) {
  o.value = result.value;
  for (const Report& report : result.reports) {
    o.events.push_back("error " + std::to_string(report.number) + " " + report.text);
  }
  if (result.exception) {
    o.exception = result.exception->class_name + ": " + result.exception->message;
  }
  o.error_flag = result.failed && !result.exception;
  if (!result.reports.empty()) {
    o.error_number = result.reports.back().number;
    o.error_text = result.reports.back().text;
  }
  return o;
}

// The row's known names, each question recorded in `o` as the host records it.
Variables RecordingLookup(const Row& row, Outcome& o) {
  return Variables([&row, &o](std::string_view name) -> std::optional<Real> {
    const auto it = row.host.variables.find(std::string(name));
    const bool known = it != row.host.variables.end();
    o.events.push_back("get " + std::string(name) + (known ? " ok" : " refused"));
    return known ? std::optional(it->second) : std::nullopt;
  });
}

// The row through a Formula made for it: with a lookup that records what it
// is asked, and, when the text compiled and the known names come before the
// others in Names(), with the values by position, which must give the same
// Result.
Outcome RunFormula(const Row& row) {
  Outcome o;
  const Variables variables = RecordingLookup(row, o);
  const Formula formula(row.expression, {.max_work = row.host.max_work});
  const Result result = formula.Evaluate(variables);
  EXPECT_EQ(result.text, "");
  std::vector<Real> values;
  for (const std::string& name : formula.Names()) {
    const auto it = row.host.variables.find(name);
    if (it == row.host.variables.end()) break;
    values.push_back(it->second);
  }
  const bool by_position =
      formula.Compiled() &&
      std::all_of(formula.Names().begin() + static_cast<std::ptrdiff_t>(values.size()),
                  formula.Names().end(),
                  [&row](const std::string& name) { return !row.host.variables.contains(name); });
  if (by_position) {
    const Result positional = formula.Evaluate(values, true);
    EXPECT_EQ(positional.value, result.value);
    EXPECT_EQ(positional.reports, result.reports);
    EXPECT_EQ(positional.failed, result.failed);
    EXPECT_EQ(positional.exception.has_value(), result.exception.has_value());
    EXPECT_EQ(positional.text, FormatNumber(result.value, 12, '.'));
  }
  return FromResult(result, std::move(o));
}

Outcome RunEvaluate(const Row& row) {
  Outcome o;
  const Variables variables = RecordingLookup(row, o);
  const Result result = Evaluate(row.expression, variables, {.max_work = row.host.max_work});
  return FromResult(result, std::move(o));
}

}  // namespace

bool EvaluateCanRun(const Row& row) {
  return row.before.empty() && row.host.has_handler && !row.host.accept_unknown_without_value;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name << " '" << row.expression << "'"; }

namespace {

const char* ImplName(Impl impl) {
  switch (impl) {
    case Impl::kTallix:
      return "Tallix";
    case Impl::kReference:
      return "Reference";
    case Impl::kEvaluate:
      return "Evaluate";
    case Impl::kObserved:
      return "Observed";
    case Impl::kRewritten:
      return "Rewritten";
    case Impl::kAgain:
      return "Again";
    case Impl::kFormula:
      return "Formula";
  }
  return "";
}

}  // namespace

void PrintTo(Impl impl, std::ostream* os) { *os << ImplName(impl); }

void CheckRow(const Row& row, Impl impl) {
  SetRegionalSettings(RegionalSettings{'.', ','});
  Outcome expected = ExpectedOutcome(row);
  Outcome actual;
  if (impl == Impl::kEvaluate || impl == Impl::kFormula) {
    actual = impl == Impl::kEvaluate ? RunEvaluate(row) : RunFormula(row);
    expected.events = AnswersThenReports(expected.events);
    actual.expression = expected.expression;  // neither keeps an Expression
  } else if (impl == Impl::kAgain) {
    // The row's own host in the middle, other answers before and after.
    const std::vector<Host> hosts = {WithOtherValues(row.host, 1), row.host,
                                     WithOtherValues(row.host, 2)};
    std::vector<Outcome> again = RunTallixAgain(row.expression, hosts, row.before);
    const std::vector<Outcome> reference = RunReferenceAgain(row.expression, hosts, row.before);
    for (std::size_t i = 0; i < again.size(); ++i) {
      again[i].steps.clear();
      EXPECT_EQ(again[i], reference[i]) << "call " << i + 1 << " of '" << row.expression << "'";
    }
    // A host that accepts a name without a value leaves the slot as the
    // call before wrote it, so only the reference can tell the outcome.
    return;
  } else if (impl == Impl::kReference) {
    actual = RunReference(row.expression, row.host, row.before);
  } else {
    actual = RunTallix(
        row.expression, row.host, row.before,
        {.observe_steps = impl == Impl::kObserved, .rewrite_only = impl == Impl::kRewritten});
    actual.steps.clear();  // what an observer sees is compared in the steps tests
  }
  actual.events = WithoutMessages(actual.events);
  EXPECT_EQ(actual, expected) << "expression '" << row.expression << "'";
}

std::string RowName(const ::testing::TestParamInfo<RowParam>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + ImplName(std::get<1>(info.param));
}

}  // namespace tallix::testing
