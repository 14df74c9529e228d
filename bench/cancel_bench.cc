// How soon Calculate returns after Cancel on the longest line the command
// line takes (256 MiB), for a cancel sent early (while the text is still
// being read) and later (compiling, or the rewriting's first passes and its
// flat reduction). The time reported is from Cancel to the return of
// Calculate (worst_ms: the slowest run), and each run checks that it ended
// in error 8 with the instance usable afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "check.h"
#include "tallix/tallix.h"

namespace {

using Clock = std::chrono::steady_clock;
using tallix::bench::FailCheck;

constexpr std::size_t kLine = std::size_t{256} << 20;

// "1+1+...+1" up to kLine characters, each term written `term`, then `tail`.
std::string Repeat(const std::string& first, const std::string& term, const std::string& tail) {
  std::string s;
  s.reserve(kLine);
  s = first;
  while (s.size() + term.size() + tail.size() <= kLine) s += term;
  return s + tail;
}

// A plain sum, compiled; the same with blanks, removed first; and a sum that
// a factorial makes rewritten.
const std::string& Text(int kind) {
  static const std::string kTexts[] = {Repeat("1", "+1", ""), Repeat("1", " + 1", ""),
                                       Repeat("1", "+1", "+3!")};
  return kTexts[kind];
}

void BM_CancelLatency(benchmark::State& state) {
  const std::string& text = Text(static_cast<int>(state.range(0)));
  const auto delay = std::chrono::milliseconds(state.range(1));
  tallix::TTallix calc(nullptr);
  int last_error = 0;
  calc.OnError = [&last_error](int number, std::string) { last_error = number; };
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    calc.Expression = text;
    last_error = 0;
    state.ResumeTiming();
    Clock::time_point sent;
    std::thread canceller([&] {
      std::this_thread::sleep_for(delay);
      sent = Clock::now();
      calc.Cancel();
    });
    calc.Calculate();
    const Clock::time_point returned = Clock::now();
    canceller.join();
    if (last_error != tallix::kErrorCancelled || !calc.ErrorFlag()) {
      FailCheck(state, "not cancelled");
      return;
    }
    const double latency = std::chrono::duration<double>(returned - sent).count();
    state.SetIterationTime(latency);
    worst = std::max(worst, latency);
    calc.Expression = "1+2";
    calc.Calculate();
    if (calc.ErrorFlag() || calc.Value().ToDouble() != 3) {
      FailCheck(state, "not usable after the cancel");
      return;
    }
  }
  state.counters["worst_ms"] = worst * 1e3;
}

// Args: the text (0 plain, 1 with blanks, 2 rewritten), the delay in ms.
BENCHMARK(BM_CancelLatency)
    ->ArgNames({"text", "delay_ms"})
    ->ArgsProduct({{0, 1, 2}, {20, 300, 1500}})
    // The rewritten text in its flat reduction, many working copies held.
    ->Args({2, 4000})
    // The plain sum while the compiler's table of values grows (tens of
    // milliseconds to fill at that size): the time is the mean, worst_ms
    // the worst of the runs.
    ->Args({0, 1400})
    ->Args({0, 1600})
    ->Args({0, 1800})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return tallix::bench::AnyCheckFailed() ? 1 : 0;
}
