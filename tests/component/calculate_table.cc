#include "tests/component/calculate_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <span>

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
    const Result positional = formula.Evaluate(values, WithText::kYes);
    EXPECT_EQ(positional.value, result.value);
    EXPECT_EQ(positional.reports, result.reports);
    EXPECT_EQ(positional.failed, result.failed);
    EXPECT_EQ(positional.exception.has_value(), result.exception.has_value());
    EXPECT_EQ(positional.text, FormatNumber(result.value, 12, '.'));
  }
  return FromResult(result, std::move(o));
}

// Values the other rows of a column take, by turns: zeros, small and whole
// numbers, 2^40 and 2^40 + 1 (whose sums and products tie at the 41st bit),
// the ends of the Real range, and doubles beyond it (2^127; a Real column
// takes 1.7E38 in their place).
const std::vector<double> kColumnValues = {0,
                                           -2.5,
                                           3,
                                           1099511627776,
                                           1099511627777,
                                           0.5,
                                           1e300,
                                           -1.7e38,
                                           1.5e-38,
                                           7,
                                           -0.0,
                                           1e10,
                                           0.1,
                                           -1,
                                           2.9387358770557188e-39,
                                           1.7014118346046923e38,
                                           4,
                                           2};

// Row r of the column for name i: row 0 the row's own value (nullopt
// where its host refuses the name), each other row a value of
// kColumnValues, or, now and then, none.
std::optional<double> ColumnValue(const Row& row, const std::string& name, std::size_t i,
                                  std::size_t r) {
  if (r == 0) {
    const auto it = row.host.variables.find(name);
    if (it == row.host.variables.end()) return std::nullopt;
    return it->second.ToDouble();
  }
  if (r % 5 == 4 && (r / 5) % 3 == i % 3) return std::nullopt;
  return kColumnValues[(r + 7 * i) % kColumnValues.size()];
}

// Whether every name the row's calculation asks for is among `names`: a
// text that does not compile may ask for one that its rewriting makes, and
// by position that one is refused.
bool AsksOnly(const Row& row, const std::vector<std::string>& names) {
  return std::all_of(row.events.begin(), row.events.end(), [&](const std::string& e) {
    if (e.rfind("get ", 0) != 0) return true;
    const std::string name = e.substr(4, e.find(' ', 4) - 4);
    return std::find(names.begin(), names.end(), name) != names.end();
  });
}

// The row's text over 3 * kColumnValues.size() rows, the names in turn
// double and Real columns, and again with the first name given one value
// for every row: every row's value and status are those of Formula::Value
// and Evaluate with the same values, and the first row's are the row's.
void CheckColumns(const Row& row) {
  const Options options{.max_work = row.host.max_work};
  const Formula formula(row.expression, options);
  const std::vector<std::string>& names = formula.Names();
  const std::size_t rows = 3 * kColumnValues.size();
  for (const bool one_value : {false, true}) {
    std::vector<std::vector<double>> doubles(names.size(), std::vector<double>(rows));
    std::vector<std::vector<Real>> reals(names.size(), std::vector<Real>(rows));
    // std::vector<bool> holds no bools to point at.
    std::vector<std::unique_ptr<bool[]>> known;
    std::vector<Column> columns;
    for (std::size_t i = 0; i < names.size(); ++i) {
      known.push_back(std::make_unique<bool[]>(rows));
      for (std::size_t r = 0; r < rows; ++r) {
        const std::optional<double> v = ColumnValue(row, names[i], i, one_value && i == 0 ? 0 : r);
        known[i][r] = v.has_value();
        doubles[i][r] = v.value_or(0);
        reals[i][r] =
            RealFromDouble(std::abs(doubles[i][r]) > 1.7e38 ? std::copysign(1.7e38, doubles[i][r])
                                                            : doubles[i][r]);
      }
      if (one_value && i == 0) {
        columns.push_back(Column(doubles[0][0]).WithKnown({known[0].get(), rows}));
      } else if (i % 2 == 0) {
        columns.push_back(Column(doubles[i]).WithKnown({known[i].get(), rows}));
      } else {
        columns.push_back(Column(reals[i]).WithKnown({known[i].get(), rows}));
      }
    }
    std::vector<double> values(rows);
    std::vector<Real> real_values(rows);
    std::vector<Status> statuses(rows);
    std::vector<Status> real_statuses(rows);
    const std::size_t failed = formula.Columns(columns, values, statuses);
    EXPECT_EQ(formula.Columns(columns, real_values, real_statuses), failed);
    std::size_t failed_seen = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const auto at = [&](std::size_t i) -> std::optional<Real> {
        if (!known[i][r]) return std::nullopt;
        return i % 2 == 1 && !(one_value && i == 0) ? reals[i][r] : RealFromDouble(doubles[i][r]);
      };
      const Variables lookup([&](std::string_view name) -> std::optional<Real> {
        const auto i =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        return i < names.size() ? at(i) : std::nullopt;
      });
      const ValueResult by_lookup = formula.Value(lookup);
      const Result evaluated = Evaluate(row.expression, lookup, options);
      const std::string where = "row " + std::to_string(r) + " of '" + row.expression + "'";
      EXPECT_EQ(RealFromDouble(values[r]), by_lookup.ToReal()) << where;
      EXPECT_EQ(real_values[r], by_lookup.ToReal()) << where;
      EXPECT_EQ(statuses[r], by_lookup.status) << where;
      EXPECT_EQ(real_statuses[r], by_lookup.status) << where;
      EXPECT_EQ(by_lookup.ToReal(), evaluated.value) << where;
      EXPECT_EQ(by_lookup.status, StatusOf(evaluated)) << where;
      failed_seen += by_lookup.Failed();
      if (r == 0 && AsksOnly(row, names)) {
        const Outcome expected = ExpectedOutcome(row);
        EXPECT_EQ(real_values[0], expected.value) << where;
        EXPECT_EQ(statuses[0], StatusOf(expected)) << where;
      }
    }
    EXPECT_EQ(failed, failed_seen);
  }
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
    case Impl::kColumns:
      return "Columns";
  }
  return "";
}

}  // namespace

void PrintTo(Impl impl, std::ostream* os) { *os << ImplName(impl); }

void CheckRow(const Row& row, Impl impl) {
  SetRegionalSettings(RegionalSettings{'.', ','});
  Outcome expected = ExpectedOutcome(row);
  Outcome actual;
  if (impl == Impl::kColumns) return CheckColumns(row);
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
