// Calculate against a general-purpose evaluator (muparser) on the same
// inputs. muparser computes in double and parses once; Tallix rewrites text
// and reproduces its 6-byte arithmetic exactly, so the ratio shows what the
// exactness costs, not who is "faster".
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>

#include "check.h"
#include "tallix/tallix.h"

namespace {

using tallix::bench::FailCheck;

// An expression and its value, which every benchmark checks before it is
// timed.
struct Input {
  std::string text;
  double value;
};

// Calculates once and checks the value: false (the benchmark skipped and
// the run failing) when it is not `expected`.
bool CalculatesTo(benchmark::State& state, tallix::TTallix& calc, const std::string& text,
                  double expected) {
  calc.Expression = text;
  calc.Calculate();
  if (calc.ErrorFlag() || calc.Value().ToDouble() != expected) {
    FailCheck(state, "wrong value");
    return false;
  }
  return true;
}

std::string Sum(int terms) {
  std::string s = "1";
  for (int i = 1; i < terms; ++i) s += "+1";
  return s;
}

std::string Nested(int depth) { return std::string(depth, '(') + "1+2" + std::string(depth, ')'); }

std::string Mixed(int repeats) {
  std::string s = "1";
  for (int i = 0; i < repeats; ++i) s += "+A*2-(3^2/4)";
  return s;
}

void BM_TallixCalculate(benchmark::State& state, const Input& input) {
  const std::string& expression = input.text;
  tallix::TTallix calc(nullptr);
  const tallix::Real a = tallix::RealFromDouble(100);
  calc.OnGetVariable = [a](std::string name, tallix::Real& value, bool& accepted) {
    if (name == "A") {
      value = a;
      accepted = true;
    }
  };
  if (!CalculatesTo(state, calc, expression, input.value)) return;
  for (auto _ : state) {
    calc.Expression = expression;
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expression.size()));
}

void BM_MuparserParseAndEval(benchmark::State& state, const Input& input) {
  const std::string& expression = input.text;
  mu::Parser parser;
  double a = 100;
  parser.DefineVar("A", &a);
  parser.SetExpr(expression);
  if (parser.Eval() != input.value) {
    FailCheck(state, "wrong value");
    return;
  }
  for (auto _ : state) {
    parser.SetExpr(expression);  // parse every time, as Calculate does
    benchmark::DoNotOptimize(parser.Eval());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expression.size()));
}

// Every value is exact in both a Real and a double.
const Input kSmall = {"2*(3+4)^2", 98};
const Input kSum100 = {Sum(100), 100};
const Input kSum10k = {Sum(10000), 10000};
const Input kNested100 = {Nested(100), 3};
const Input kMixed100 = {Mixed(100), 1 + 100 * (200 - 2.25)};

BENCHMARK_CAPTURE(BM_TallixCalculate, small, kSmall);
BENCHMARK_CAPTURE(BM_MuparserParseAndEval, small, kSmall);
BENCHMARK_CAPTURE(BM_TallixCalculate, sum100, kSum100);
BENCHMARK_CAPTURE(BM_MuparserParseAndEval, sum100, kSum100);
BENCHMARK_CAPTURE(BM_TallixCalculate, sum10k, kSum10k);
BENCHMARK_CAPTURE(BM_MuparserParseAndEval, sum10k, kSum10k);
BENCHMARK_CAPTURE(BM_TallixCalculate, nested100, kNested100);
BENCHMARK_CAPTURE(BM_MuparserParseAndEval, nested100, kNested100);
BENCHMARK_CAPTURE(BM_TallixCalculate, mixed100, kMixed100);
BENCHMARK_CAPTURE(BM_MuparserParseAndEval, mixed100, kMixed100);

// Linear growth: time per byte should stay flat from 10 KB to 1 MB.
void BM_TallixSumOfLength(benchmark::State& state) {
  const int terms = static_cast<int>(state.range(0)) / 2;
  const std::string expression = Sum(terms);
  tallix::TTallix calc(nullptr);
  if (!CalculatesTo(state, calc, expression, terms)) return;
  for (auto _ : state) {
    calc.Expression = expression;
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expression.size()));
}
BENCHMARK(BM_TallixSumOfLength)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_TallixNestedOfDepth(benchmark::State& state) {
  const std::string expression = Nested(static_cast<int>(state.range(0)));
  tallix::TTallix calc(nullptr);
  if (!CalculatesTo(state, calc, expression, 3)) return;
  for (auto _ : state) {
    calc.Expression = expression;
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
}
BENCHMARK(BM_TallixNestedOfDepth)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);

// '(B+' nested around '1' with B refused: every group around the failed one
// is still reduced and asks for B again.
void BM_TallixFailingNestedOfDepth(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::string expression;
  for (int i = 0; i < depth; ++i) expression += "(B+";
  expression += "1" + std::string(static_cast<std::size_t>(depth), ')');
  tallix::TTallix calc(nullptr);
  int errors = 0;
  calc.OnGetVariable = [](const std::string&, tallix::Real&, bool&) {};
  calc.OnError = [&errors](int, std::string) { ++errors; };
  calc.Expression = expression;
  calc.Calculate();
  // Every group asks for B again and is refused.
  if (!calc.ErrorFlag() || errors != depth) {
    FailCheck(state, "every group should ask for B and report");
    return;
  }
  for (auto _ : state) {
    calc.Expression = expression;
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
}
BENCHMARK(BM_TallixFailingNestedOfDepth)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);

// Groups nested around a failed one whose readings depend on where each
// group starts: a chain of exponent signs ('(2E-' ... 'B' ... ')'), and a
// long number after a sign that each group combines again. Both should stay
// flat per level.
std::string ExponentChain(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "(2E-";
  return s + "B" + std::string(static_cast<std::size_t>(depth), ')');
}

std::string SignedNumberInGroups(int depth) {
  std::string s = "2E";
  for (int i = 0; i < depth; ++i) s += "(-";
  return s + std::string(static_cast<std::size_t>(depth), '0') + "5+B" +
         std::string(static_cast<std::size_t>(depth), ')');
}

void BM_TallixFailingGroupsOfDepth(benchmark::State& state, std::string (*make)(int)) {
  const std::string expression = make(static_cast<int>(state.range(0)));
  tallix::TTallix calc(nullptr);
  int errors = 0;
  calc.OnGetVariable = [](const std::string&, tallix::Real&, bool&) {};
  calc.OnError = [&errors](int, std::string) { ++errors; };
  calc.Expression = expression;
  calc.Calculate();
  if (!calc.ErrorFlag() || errors < state.range(0)) {
    FailCheck(state, "every group should fail and report");
    return;
  }
  for (auto _ : state) {
    calc.Expression = expression;
    calc.Calculate();
    benchmark::DoNotOptimize(calc.Value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expression.size()));
}
BENCHMARK_CAPTURE(BM_TallixFailingGroupsOfDepth, exponent_chain, ExponentChain)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TallixFailingGroupsOfDepth, signed_number, SignedNumberInGroups)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return tallix::bench::AnyCheckFailed() ? 1 : 0;
}
