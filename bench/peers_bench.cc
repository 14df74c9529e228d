// Tallix against general-purpose evaluators (fparser, GNU libmatheval,
// muparser) on one corpus, each "evaluate once": make, set the text, supply
// A = 100, evaluate, read the value, destroy; and each "compiled": read the
// text once, then evaluate it with A written before each call (Tallix twice:
// Calculate again on one instance, and a Formula). Before a case is timed it runs
// once in a forked child, so that a peer that crashes on it (fparser's
// recursive parser overflows the stack on deep nesting) is reported and
// skipped instead of ending the run; then it runs once here and its value is
// checked. The number-text benchmarks of number_text_bench.cc are part of the
// same binary.
//
//   tallix_bench_peers [--short] [benchmark flags]
//
// --short keeps the sums to 10 KB and the nesting to 1,000, for CI.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "corpus.h"
#include "evaluators.h"

namespace tallix::bench {
namespace {

// Runs `evaluate` once in a child process, so that a peer that crashes on a
// case cannot take the benchmark with it: "" when the value was right, else
// why the case is skipped.
template <typename F>
std::string Probe(const Case& c, F evaluate) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    const std::optional<double> value = evaluate();
    _exit(!value ? 2 : Matches(*value, c.expected) ? 0 : 3);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "lost the probe";
  if (WIFSIGNALED(status)) {
    return "crashes (" + std::string(strsignal(WTERMSIG(status))) + "), not run";
  }
  switch (WEXITSTATUS(status)) {
    case 0:
      return "";
    case 2:
      return "refuses the text";
    default:
      return "gives a wrong value";
  }
}

void RunOnce(benchmark::State& state, Evaluator* evaluator, const Case* c) {
  static std::map<std::string, std::string> verdicts;
  const std::string key = evaluator->Name() + '/' + c->name;
  if (!verdicts.contains(key)) {
    verdicts[key] = Probe(*c, [&] { return evaluator->EvaluateOnce(c->text); });
  }
  if (const std::string& verdict = verdicts[key]; !verdict.empty()) {
    state.SkipWithError(("skipped: " + evaluator->Name() + ' ' + verdict).c_str());
    return;
  }
  const std::optional<double> check = evaluator->EvaluateOnce(c->text);
  if (!check || !Matches(*check, c->expected)) {
    FailCheck(state, "wrong value");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(evaluator->EvaluateOnce(c->text));
  state.counters["chars"] = static_cast<double>(c->text.size());
}

// The two values A takes by turns in the compiled mode's timed loop, so that
// no evaluator can keep its last result.
constexpr double kAs[2] = {100, 101};

void RunCompiled(benchmark::State& state, CompiledEvaluator* evaluator, const Case* c) {
  static std::map<std::string, std::string> verdicts;
  const std::string key = evaluator->Name() + '/' + c->name;
  if (!verdicts.contains(key)) {
    // Read once and evaluated with A = 100.
    verdicts[key] = Probe(*c, [&]() -> std::optional<double> {
      if (!evaluator->Compile(c->text)) return std::nullopt;
      return evaluator->Evaluate(kAs[0]);
    });
  }
  if (const std::string& verdict = verdicts[key]; !verdict.empty()) {
    state.SkipWithError(("skipped: " + evaluator->Name() + ' ' + verdict).c_str());
    return;
  }
  // Read once, outside the timing; the value checked before the loop.
  std::optional<double> check;
  if (evaluator->Compile(c->text)) check = evaluator->Evaluate(kAs[0]);
  if (!check || !Matches(*check, c->expected)) {
    FailCheck(state, "wrong value");
    return;
  }
  std::size_t turn = 0;
  for (auto _ : state) benchmark::DoNotOptimize(evaluator->Evaluate(kAs[++turn & 1]));
  state.counters["chars"] = static_cast<double>(c->text.size());
}

}  // namespace
}  // namespace tallix::bench

int main(int argc, char** argv) {
  using namespace tallix::bench;
  bool short_mode = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      short_mode = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  // Both live until the benchmarks have run.
  static const std::vector<Case> corpus = Corpus(short_mode);
  static const std::vector<std::unique_ptr<Evaluator>> evaluators = AllEvaluators();
  static const std::vector<std::unique_ptr<CompiledEvaluator>> compiled = AllCompiledEvaluators();
  for (const Case& c : corpus) {
    for (const auto& evaluator : evaluators) {
      auto* b = benchmark::RegisterBenchmark(
          ("BM_Once/" + c.name + '/' + evaluator->Name()).c_str(), RunOnce, evaluator.get(), &c);
      b->Unit(c.group == "short" ? benchmark::kNanosecond : benchmark::kMicrosecond);
      if (short_mode) b->Iterations(1);
    }
  }
  for (const Case& c : corpus) {
    for (const auto& evaluator : compiled) {
      auto* b =
          benchmark::RegisterBenchmark(("BM_Compiled/" + c.name + '/' + evaluator->Name()).c_str(),
                                       RunCompiled, evaluator.get(), &c);
      b->Unit(c.group == "short" || c.group == "mix" ? benchmark::kNanosecond
                                                     : benchmark::kMicrosecond);
      if (short_mode) b->Iterations(1);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyCheckFailed() ? 1 : 0;
}
