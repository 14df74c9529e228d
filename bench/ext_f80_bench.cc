// Software against x87 extended arithmetic: add, multiply and divide on fixed
// pseudo-random operands, built before the timed loop. "normal" keeps every
// operand and result normal; "denormal" feeds denormal operands and results,
// where the x87 falls back to microcode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "component/numbers/ext_f80.h"
#include "component/numbers/ext_f80_soft.h"
#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"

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

// A Real operation as the calculation computes it, on pseudo-random Reals
// with exponents within 2^+-32: the extended path (load, operation, store)
// against the direct one, which is checked against it before it is timed.
std::vector<std::pair<Real, Real>> MakeRealOperands() {
  std::mt19937_64 rng(20240229);
  std::vector<std::pair<Real, Real>> operands(kCount);
  const auto any = [&] {
    const std::uint64_t sign = (rng() & 1) << 47;
    const std::uint64_t exponent =
        static_cast<std::uint64_t>(Real::kExponentBias - 32) + rng() % 64;
    return Real::FromWord(sign | (rng() & ((std::uint64_t{1} << 39) - 1)) << 8 | exponent);
  };
  for (auto& o : operands) o = {any(), any()};
  return operands;
}

template <ExtF80 (*kExtended)(ExtF80, ExtF80), Real (*kDirect)(Real, Real), bool kUseDirect>
void RunReal(benchmark::State& state) {
  const std::vector<std::pair<Real, Real>> operands = MakeRealOperands();
  for (const auto& [a, b] : operands) {
    if (!(kDirect(a, b) == StoreReal(kExtended(LoadReal(a), LoadReal(b))))) {
      state.SkipWithError("the direct path differs from the extended one");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = operands[i++ & (kCount - 1)];
    // As a word. Store forwarding: a value put together in memory by
    // narrow stores and read back by one wide load waits until the stores
    // have gone to the cache (a store-forwarding stall, some 10 cycles),
    // where a value read as it was written is forwarded at once. A six-byte
    // Real kept here would be written in two parts and read back whole, a
    // stall that is the benchmark's, not the operation's; this benchmark is
    // where it shows. The component avoids it in three places, each of which
    // points here: Real's two fields (tallix/real.h), ApplyOperator's result
    // (tallix_core.h) and ScanShortDecimal's (numbers/scan_number.cc), which
    // go out through a reference rather than as an optional built in pieces.
    std::uint64_t z =
        (kUseDirect ? kDirect(a, b) : StoreReal(kExtended(LoadReal(a), LoadReal(b)))).Word();
    benchmark::DoNotOptimize(z);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunReal<ExtF80Add, RealAdd, false>)->Name("BM_RealAdd/extended");
BENCHMARK(RunReal<ExtF80Add, RealAdd, true>)->Name("BM_RealAdd/direct");
BENCHMARK(RunReal<ExtF80Mul, RealMul, false>)->Name("BM_RealMul/extended");
BENCHMARK(RunReal<ExtF80Mul, RealMul, true>)->Name("BM_RealMul/direct");
BENCHMARK(RunReal<ExtF80Div, RealDiv, false>)->Name("BM_RealDiv/extended");
BENCHMARK(RunReal<ExtF80Div, RealDiv, true>)->Name("BM_RealDiv/direct");

}  // namespace
}  // namespace tallix
