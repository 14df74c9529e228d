// One formula calculated again and again with A changing between the calls:
// Calculate again on one TTallix with Expression unchanged, and a Formula
// evaluated with A by position, beside the same text evaluated once (a fresh
// TTallix each time) in the same run. Each case's value for A = 100 is
// checked before it is timed.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "check.h"
#include "corpus.h"
#include "tallix/formula.h"
#include "tallix/tallix.h"

namespace tallix::bench {
namespace {

// The two values A takes by turns in the timed loops.
constexpr std::array<double, 2> kAs = {100, 101};

void CalculateAgain(benchmark::State& state, const Case& c) {
  TTallix calc(nullptr);
  double a = kAs[0];
  calc.OnGetVariable = [&a](const std::string& name, Real& value, bool& accepted) {
    accepted = name == "A";
    if (accepted) value = RealFromDouble(a);
  };
  calc.Expression = c.text;
  calc.Calculate();
  if (calc.ErrorFlag() || !Matches(calc.Value().ToDouble(), c.expected)) {
    return FailCheck(state, "wrong value");
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    a = kAs[++turn & 1];
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
  state.counters["chars"] = static_cast<double>(c.text.size());
}

void FormulaByPosition(benchmark::State& state, const Case& c) {
  const Formula formula(c.text);
  std::array<double, 1> values = {kAs[0]};
  const Result check = formula.Evaluate(values);
  if (!formula.Compiled() || check.failed || !Matches(check.ToDouble(), c.expected)) {
    return FailCheck(state, "wrong value");
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    values[0] = kAs[++turn & 1];
    benchmark::DoNotOptimize(formula.Evaluate(values).value);
  }
  state.counters["chars"] = static_cast<double>(c.text.size());
}

void EvaluateOnce(benchmark::State& state, const Case& c) {
  auto once = [&c](double a) {
    TTallix calc(nullptr);
    calc.OnGetVariable = [a](const std::string& name, Real& value, bool& accepted) {
      accepted = name == "A";
      if (accepted) value = RealFromDouble(a);
    };
    calc.Expression = c.text;
    calc.Calculate();
    return calc.Value();
  };
  if (!Matches(once(kAs[0]).ToDouble(), c.expected)) return FailCheck(state, "wrong value");
  std::size_t turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(once(kAs[++turn & 1]));
  state.counters["chars"] = static_cast<double>(c.text.size());
}

std::vector<Case> Cases() {
  const std::vector<Case> shorts = ShortCases();
  return {shorts[0], shorts[2], SumCase(1000), NestedCase(100)};
}

}  // namespace
}  // namespace tallix::bench

int main(int argc, char** argv) {
  using namespace tallix::bench;
  static const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(("BM_CalculateAgain/" + c.name).c_str(), CalculateAgain, c);
    benchmark::RegisterBenchmark(("BM_FormulaByPosition/" + c.name).c_str(), FormulaByPosition, c);
    benchmark::RegisterBenchmark(("BM_EvaluateOnce/" + c.name).c_str(), EvaluateOnce, c);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyCheckFailed() ? 1 : 0;
}
