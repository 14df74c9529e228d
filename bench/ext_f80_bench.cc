// Software against x87 extended arithmetic: add, multiply and divide on fixed
// pseudo-random operands, built before the timed loop. "normal" keeps every
// operand and result normal; "denormal" feeds denormal operands and results,
// where the x87 falls back to microcode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "component/numbers/ext_f80.h"
#include "component/numbers/ext_f80_soft.h"

#if TALLIX_HAVE_X87_LONG_DOUBLE
#include "component/numbers/ext_f80_x87.h"
#endif

namespace tallix {
namespace {

enum class Inputs { kNormal, kDenormal };

struct Operands {
  ExtF80 a;
  ExtF80 b;
};

constexpr std::size_t kCount = 1024;  // a power of two, for the index mask

std::vector<Operands> MakeOperands(Inputs inputs) {
  std::mt19937_64 rng(20240229);
  std::vector<Operands> operands(kCount);
  for (Operands& o : operands) {
    const std::uint64_t lead = 0x8000000000000000;
    const auto sign = [&] { return (rng() & 1) != 0; };
    if (inputs == Inputs::kNormal) {
      o.a = PackExtF80(sign(), 0x3FFF - 32 + static_cast<int>(rng() % 64), lead | rng());
      o.b = PackExtF80(sign(), 0x3FFF - 32 + static_cast<int>(rng() % 64), lead | rng());
    } else {
      o.a = PackExtF80(sign(), 0, rng() >> (1 + rng() % 32));
      o.b = PackExtF80(sign(), 0x3FFF + static_cast<int>(rng() % 16), lead | rng());
    }
  }
  return operands;
}

template <ExtF80 (*kOp)(ExtF80, ExtF80)>
void RunBinary(benchmark::State& state, Inputs inputs) {
  const std::vector<Operands> operands = MakeOperands(inputs);
  std::size_t i = 0;
  for (auto _ : state) {
    const Operands& o = operands[i++ & (kCount - 1)];
    ExtF80 z = kOp(o.a, o.b);
    benchmark::DoNotOptimize(z);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SoftAdd(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::SoftExtF80Add>(state, inputs);
}
void BM_SoftMul(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::SoftExtF80Mul>(state, inputs);
}
void BM_SoftDiv(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::SoftExtF80Div>(state, inputs);
}
BENCHMARK_CAPTURE(BM_SoftAdd, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_SoftAdd, denormal, Inputs::kDenormal);
BENCHMARK_CAPTURE(BM_SoftMul, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_SoftMul, denormal, Inputs::kDenormal);
BENCHMARK_CAPTURE(BM_SoftDiv, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_SoftDiv, denormal, Inputs::kDenormal);

#if TALLIX_HAVE_X87_LONG_DOUBLE
void BM_X87Add(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::X87ExtF80Add>(state, inputs);
}
void BM_X87Mul(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::X87ExtF80Mul>(state, inputs);
}
void BM_X87Div(benchmark::State& state, Inputs inputs) {
  RunBinary<detail::X87ExtF80Div>(state, inputs);
}
BENCHMARK_CAPTURE(BM_X87Add, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_X87Add, denormal, Inputs::kDenormal);
BENCHMARK_CAPTURE(BM_X87Mul, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_X87Mul, denormal, Inputs::kDenormal);
BENCHMARK_CAPTURE(BM_X87Div, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_X87Div, denormal, Inputs::kDenormal);
#endif

// The public functions, on whichever path this build selected.
void BM_ExtF80Add(benchmark::State& state, Inputs inputs) { RunBinary<ExtF80Add>(state, inputs); }
void BM_ExtF80Div(benchmark::State& state, Inputs inputs) { RunBinary<ExtF80Div>(state, inputs); }
BENCHMARK_CAPTURE(BM_ExtF80Add, normal, Inputs::kNormal);
BENCHMARK_CAPTURE(BM_ExtF80Div, normal, Inputs::kNormal);

}  // namespace
}  // namespace tallix
