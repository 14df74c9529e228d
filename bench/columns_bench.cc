// One formula over many rows: Formula::Columns (the widest kernel the
// processor has, the portable one, and on threads), against the floor, a
// plain double loop computing the same expression over the same rows, and
// against fparser's Eval called for each row. Every output is checked
// before it is timed: each row of Columns against the value-only call, the
// double loop and fparser against Columns to within a Real's 40 bits.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <fparser.hh>
#include <string>
#include <vector>

#include "check.h"
#include "corpus.h"
#include "tallix/formula.h"

namespace tallix::bench {
namespace {

constexpr std::size_t kRows = 1 << 20;

struct ColumnsCase {
  std::string name;
  std::string text;
  std::string names;  // for fparser: "A" or "A,B,C,D"
};

// The floors: each case's expression in doubles, on one row's values.
constexpr auto kTimesTwoPlusOne = [](const double* v) { return v[0] * 2 + 1; };
constexpr auto kMix = [](const double* v) {
  const double A = v[0];
  return 6.25 + 7 + A / 0.25 + 2 +
         (A -
          3.5 * ((A * A / 16 - A / 8 + A + A / 2 / 0.25) + 2 * A / 2 - (A * A - A * 2.75) / 16 +
                 6.25 * 6.25 / 16) -
          1.5 *
              ((12.5 - A / 0.25 + 0.75 * 3) / 4 +
               (4.5 / 8 - A + 12.5 / 0.25 * A + A * A) * (A - A / 16 / 0.25 + 1.25 / 0.5) +
               (A * 3.5 * 0.5 - 0.5 / 0.5 / 0.5) *
                   (A * A * 0.5 + A / 2 / 4 + 0.75 * 0.75 * A + 3.5 / 0.5) -
               (A * A * A - A * A) * (0.375 * 0.375 * 0.375) / 2) /
              0.5) +
         (A - A - A);
};
constexpr auto kFortyOperations = [](const double* v) {
  const double A = v[0], B = v[1], C = v[2], D = v[3];
  const auto segment = [&](double k) { return A * k + B / 4 - C * D + 2.25 * (A - B) - D; };
  return segment(1.5) + segment(0.5) + segment(3) + segment(0.25) + 1;
};

// Ten operations, nine in the text and one joining it to the next.
std::string Segment(const std::string& k) { return "A*" + k + "+B/4-C*D+2.25*(A-B)-D"; }

std::vector<ColumnsCase> Cases() {
  return {
      {"a_times_2_plus_1", "A*2+1", "A"},
      {"mix_250", MixCase().text, "A"},
      {"ops_40_names_4",
       Segment("1.5") + "+" + Segment("0.5") + "+" + Segment("3") + "+" + Segment("0.25") + "+1",
       "A,B,C,D"},
  };
}

// The rows: small dyadic values, different for each name.
std::vector<std::vector<double>> Rows(std::size_t names) {
  std::vector<std::vector<double>> rows(names, std::vector<double>(kRows));
  for (std::size_t i = 0; i < names; ++i) {
    for (std::size_t r = 0; r < kRows; ++r) {
      rows[i][r] = static_cast<double>((r * (2 * i + 1) + 7 * i) % 1000) * 0.5 + 1;
    }
  }
  return rows;
}

struct Inputs {
  Formula formula;
  std::vector<std::vector<double>> rows;
  std::vector<Column> columns;
  std::vector<double> expected;  // Columns' output, checked row by row

  explicit Inputs(const ColumnsCase& c) : formula(c.text), rows(Rows(formula.Names().size())) {
    for (const std::vector<double>& r : rows) columns.emplace_back(std::span<const double>(r));
  }
};

// Columns' output, each row checked against the value-only call.
bool CheckColumns(Inputs& in, const ColumnOptions& options, std::vector<double>& out) {
  std::vector<Status> statuses(kRows);
  in.formula.Columns(in.columns, out, statuses, options);
  std::vector<double> row(in.rows.size());
  for (std::size_t r = 0; r < kRows; ++r) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = in.rows[i][r];
    const ValueResult v = in.formula.Value(row);
    if (v.value != out[r] || v.status != statuses[r] || v.Failed()) return false;
  }
  return true;
}

void TallixColumns(benchmark::State& state, const ColumnsCase* c, ColumnOptions options) {
  Inputs in(*c);
  std::vector<double> out(kRows);
  if (!CheckColumns(in, options, out)) return FailCheck(state, "wrong value");
  std::vector<Status> statuses(kRows);
  for (auto _ : state) {
    in.formula.Columns(in.columns, out, statuses, options);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// Times `evaluate_row` (one row's values of the names -> the row's value)
// over every row, once its output has been checked against `expected`,
// Columns' output on the same rows.
template <typename EvaluateRow>
void TimeRows(benchmark::State& state, const Inputs& in, const std::vector<double>& expected,
              EvaluateRow evaluate_row) {
  std::vector<double> out(kRows);
  const std::size_t names = in.rows.size();
  const auto run = [&] {
    std::array<double, 4> v{};
    for (std::size_t r = 0; r < kRows; ++r) {
      for (std::size_t i = 0; i < names; ++i) v[i] = in.rows[i][r];
      out[r] = evaluate_row(v.data());
    }
  };
  run();
  for (std::size_t r = 0; r < kRows; ++r) {
    if (!Matches(out[r], expected[r])) return FailCheck(state, "wrong value");
  }
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

// The mix's whole powers are written out as products there, as Tallix
// computes them.
template <typename Floor>
void DoubleLoop(benchmark::State& state, const ColumnsCase* c, Floor floor) {
  Inputs in(*c);
  std::vector<double> tallix(kRows);
  if (!CheckColumns(in, {}, tallix)) return FailCheck(state, "wrong value");
  TimeRows(state, in, tallix, floor);
}

void FparserRows(benchmark::State& state, const ColumnsCase* c) {
  Inputs in(*c);
  std::vector<double> tallix(kRows);
  if (!CheckColumns(in, {}, tallix)) return FailCheck(state, "wrong value");
  FunctionParser parser;
  if (parser.Parse(c->text, c->names) >= 0) return FailCheck(state, "fparser refused the text");
  TimeRows(state, in, tallix, [&parser](const double* v) { return parser.Eval(v); });
}

}  // namespace
}  // namespace tallix::bench

int main(int argc, char** argv) {
  using namespace tallix::bench;
  static const std::vector<ColumnsCase> cases = Cases();
  for (const ColumnsCase& c : cases) {
    const std::string base = "BM_Columns/" + c.name + "/";
    benchmark::RegisterBenchmark((base + "tallix").c_str(), TallixColumns, &c,
                                 tallix::ColumnOptions{});
    benchmark::RegisterBenchmark((base + "tallix_portable").c_str(), TallixColumns, &c,
                                 tallix::ColumnOptions{.portable = true});
    benchmark::RegisterBenchmark((base + "tallix_threads_8").c_str(), TallixColumns, &c,
                                 tallix::ColumnOptions{.threads = 8})
        ->UseRealTime();
    benchmark::RegisterBenchmark((base + "fparser").c_str(), FparserRows, &c);
  }
  benchmark::RegisterBenchmark("BM_Columns/a_times_2_plus_1/double_loop",
                               DoubleLoop<decltype(kTimesTwoPlusOne)>, &cases[0], kTimesTwoPlusOne);
  benchmark::RegisterBenchmark("BM_Columns/mix_250/double_loop", DoubleLoop<decltype(kMix)>,
                               &cases[1], kMix);
  benchmark::RegisterBenchmark("BM_Columns/ops_40_names_4/double_loop",
                               DoubleLoop<decltype(kFortyOperations)>, &cases[2], kFortyOperations);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyCheckFailed() ? 1 : 0;
}
