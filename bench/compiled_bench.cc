// One formula calculated again and again with A changing between the calls:
// Calculate again on one TTallix with Expression unchanged, and a Formula
// evaluated with A by position or by a lookup, beside the same text
// evaluated once (a fresh TTallix each time) in the same run, and the
// Formula's value-only call beside the arithmetic alone: the same Real
// operations in the same order in straight-line code. Each case's value is
// checked before it is timed.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "component/numbers/real_arithmetic.h"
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

// A answered by a lookup: the plain program's run, which asks for it.
void FormulaByName(benchmark::State& state, const Case& c) {
  const Formula formula(c.text);
  double a = kAs[0];
  const Variables variables([&a](std::string_view name) -> std::optional<double> {
    if (name != "A") return std::nullopt;
    return a;
  });
  const Result check = formula.Evaluate(variables);
  if (!formula.Compiled() || check.failed || !Matches(check.ToDouble(), c.expected)) {
    return FailCheck(state, "wrong value");
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    a = kAs[++turn & 1];
    benchmark::DoNotOptimize(formula.Evaluate(variables).value);
  }
  state.counters["chars"] = static_cast<double>(c.text.size());
}

void FormulaValue(benchmark::State& state, const Case& c) {
  const Formula formula(c.text);
  std::array<double, 1> values = {kAs[0]};
  const ValueResult check = formula.Value(values);
  if (!formula.Compiled() || check.Failed() || !Matches(check.value, c.expected)) {
    return FailCheck(state, "wrong value");
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    values[0] = kAs[++turn & 1];
    benchmark::DoNotOptimize(formula.Value(values).value);
  }
  state.counters["chars"] = static_cast<double>(c.text.size());
}

// The Real operations that a run of the sum computes, in its order, in
// straight-line code: each group's A-3, then the products and quotients
// left to right (7/8*2 folded into 1.75 when compiling), then the sums and
// differences left to right.
double SumAlone(double a, std::size_t terms, std::vector<double>& scratch) {
  using detail::RealDoubleAdd, detail::RealDoubleSub, detail::RealDoubleMul, detail::RealDoubleDiv;
  scratch.resize(2 * terms);
  for (std::size_t k = 0; k < terms; ++k) scratch[2 * k + 1] = RealDoubleSub(a, 3);
  for (std::size_t k = 0; k < terms; ++k) {
    scratch[2 * k] = RealDoubleMul(1.25, a);
    scratch[2 * k + 1] = RealDoubleDiv(scratch[2 * k + 1], 4);
  }
  double sum = 0;
  for (std::size_t k = 0; k < terms; ++k) {
    sum = RealDoubleAdd(sum, scratch[2 * k]);
    sum = RealDoubleSub(sum, 1.75);
    sum = RealDoubleAdd(sum, scratch[2 * k + 1]);
  }
  return sum;
}

// The nest's additions, innermost first.
double NestAlone(double a, std::size_t depth) {
  double x = a;
  for (std::size_t k = 0; k < depth; ++k) x = detail::RealDoubleAdd(1, x);
  return x;
}

// The arithmetic alone of a sum or a nest, checked bit for bit against the
// Formula's value for both values of A.
void ArithmeticAlone(benchmark::State& state, const Case& c) {
  const Formula formula(c.text);
  const std::string term = "+1.25*A-7/8*2+(A-3)/4";
  const bool sum = c.group == "sum";
  const std::size_t count = sum ? (c.text.size() - 1) / term.size() : (c.text.size() - 1) / 4;
  std::vector<double> scratch;
  const auto alone = [&](double a) {
    return sum ? SumAlone(a, count, scratch) : NestAlone(a, count);
  };
  for (const double a : kAs) {
    if (formula.Value(std::array{a}).value != alone(a)) return FailCheck(state, "wrong value");
  }
  std::size_t turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(alone(kAs[++turn & 1]));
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
    benchmark::RegisterBenchmark(("BM_FormulaByName/" + c.name).c_str(), FormulaByName, c);
    benchmark::RegisterBenchmark(("BM_FormulaValue/" + c.name).c_str(), FormulaValue, c);
    if (c.group == "sum" || c.group == "nested") {
      benchmark::RegisterBenchmark(("BM_ArithmeticAlone/" + c.name).c_str(), ArithmeticAlone, c);
    }
    benchmark::RegisterBenchmark(("BM_EvaluateOnce/" + c.name).c_str(), EvaluateOnce, c);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyCheckFailed() ? 1 : 0;
}
