// The number layer against the standard library on the same 1,000 fixed
// Reals: FormatNumber against std::to_chars (shortest and at 18 digits),
// ScanNumber and ParseOperand against std::from_chars on the 18-digit texts
// that FormatNumber writes. Every Real is exactly a double, so both sides see
// the same values; each benchmark checks its results before it is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check.h"
#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"
#include "component/numbers/scan_number.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

constexpr int kCount = 1000;

// Magnitudes from about 1E-6 to 1E12, as calculations produce them, with
// random fractions and signs; the seed is fixed.
const std::vector<Real>& Reals() {
  static const std::vector<Real> reals = [] {
    std::mt19937_64 rng(20261224);
    std::vector<Real> out;
    for (int i = 0; i < kCount; ++i) {
      const std::uint64_t bits = rng();
      std::array<std::uint8_t, Real::kSize> bytes{};
      for (int k = 1; k < Real::kSize; ++k) bytes[k] = static_cast<std::uint8_t>(bits >> (8 * k));
      bytes[0] = static_cast<std::uint8_t>(Real::kExponentBias - 20 + bits % 60);
      out.push_back(Real::FromBytes(bytes));
    }
    return out;
  }();
  return reals;
}

const std::vector<double>& Doubles() {
  static const std::vector<double> doubles = [] {
    std::vector<double> out;
    for (const Real r : Reals()) out.push_back(r.ToDouble());
    return out;
  }();
  return doubles;
}

// The texts a calculation writes back: precision 20, that is 18 digits.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const Real r : Reals()) out.push_back(FormatNumber(r, 20, '.'));
    return out;
  }();
  return texts;
}

std::size_t TotalLength() {
  std::size_t n = 0;
  for (const std::string& t : Texts()) n += t.size();
  return n;
}

void CountItems(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
}

void BM_FormatNumber(benchmark::State& state) {
  for (int i = 0; i < kCount; ++i) {
    if (FormatNumber(Reals()[i], 20, '.') != Texts()[i]) bench::FailCheck(state, "text differs");
  }
  for (auto _ : state) {
    for (const Real r : Reals()) benchmark::DoNotOptimize(FormatNumber(r, 20, '.'));
  }
  CountItems(state);
}
BENCHMARK(BM_FormatNumber);

// The form the calculation uses: into a buffer, nothing allocated.
void BM_FormatNumberIntoBuffer(benchmark::State& state) {
  std::array<char, kMaxNumberTextLength> buffer;
  for (int i = 0; i < kCount; ++i) {
    const std::size_t n = FormatNumber(Reals()[i], 20, '.', buffer);
    if (std::string(buffer.data(), n) != Texts()[i]) bench::FailCheck(state, "text differs");
  }
  for (auto _ : state) {
    for (const Real r : Reals()) {
      benchmark::DoNotOptimize(FormatNumber(r, 20, '.', buffer));
      benchmark::ClobberMemory();
    }
  }
  CountItems(state);
}
BENCHMARK(BM_FormatNumberIntoBuffer);

void ToChars(benchmark::State& state, bool shortest) {
  std::array<char, 64> buffer;
  for (int i = 0; i < kCount; ++i) {
    const auto [end, ec] =
        shortest ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), Doubles()[i])
                 : std::to_chars(buffer.data(), buffer.data() + buffer.size(), Doubles()[i],
                                 std::chars_format::general, 18);
    double back = 0;
    std::from_chars(buffer.data(), end, back);
    if (ec != std::errc{} || back != Doubles()[i])
      bench::FailCheck(state, "to_chars lost the value");
  }
  for (auto _ : state) {
    for (const double d : Doubles()) {
      const auto result = shortest ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), d)
                                   : std::to_chars(buffer.data(), buffer.data() + buffer.size(), d,
                                                   std::chars_format::general, 18);
      benchmark::DoNotOptimize(result.ptr);
      benchmark::ClobberMemory();
    }
  }
  CountItems(state);
}
BENCHMARK_CAPTURE(ToChars, shortest, true)->Name("BM_ToChars/shortest");
BENCHMARK_CAPTURE(ToChars, digits18, false)->Name("BM_ToChars/18_digits");

void BM_ScanNumber(benchmark::State& state) {
  for (int i = 0; i < kCount; ++i) {
    const ScanResult scan = ScanNumber(Texts()[i]);
    if (scan.code != 0 || !(StoreReal(scan.value) == Reals()[i])) {
      bench::FailCheck(state, "read back differs");
    }
  }
  for (auto _ : state) {
    for (const std::string& t : Texts()) benchmark::DoNotOptimize(ScanNumber(t));
  }
  CountItems(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalLength()));
}
BENCHMARK(BM_ScanNumber);

void BM_ParseOperand(benchmark::State& state) {
  for (int i = 0; i < kCount; ++i) {
    Real v;
    int code = -1;
    ParseOperand(Texts()[i], v, code);
    if (code != 0 || !(v == Reals()[i])) bench::FailCheck(state, "read back differs");
  }
  for (auto _ : state) {
    for (const std::string& t : Texts()) {
      Real v;
      int code;
      ParseOperand(t, v, code);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(code);
    }
  }
  CountItems(state);
}
BENCHMARK(BM_ParseOperand);

void BM_FromChars(benchmark::State& state) {
  for (int i = 0; i < kCount; ++i) {
    double d = 0;
    const std::string& t = Texts()[i];
    std::from_chars(t.data(), t.data() + t.size(), d);
    // The 18-digit text need not read back to the very double in binary64,
    // but it must land within one part in 10^11 of it.
    const double error = (d - Doubles()[i]) / Doubles()[i];
    if (error > 1e-11 || error < -1e-11) bench::FailCheck(state, "from_chars misread");
  }
  for (auto _ : state) {
    for (const std::string& t : Texts()) {
      double d;
      benchmark::DoNotOptimize(std::from_chars(t.data(), t.data() + t.size(), d).ptr);
      benchmark::DoNotOptimize(d);
    }
  }
  CountItems(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalLength()));
}
BENCHMARK(BM_FromChars);

// One operation of two Reals: the extended path (both widened, one extended
// operation, the result stored) and the direct one the calculation uses, on
// the same operands. Neighbours in the fixed set, so that no result leaves
// the Real range; each result is checked against the same operation in
// double to within the 40 bits of a Real, and the direct path against the
// extended one bit for bit.
Real Extended(ExtF80 (*operation)(ExtF80, ExtF80), Real a, Real b) {
  return StoreReal(operation(LoadReal(a), LoadReal(b)));
}

template <ExtF80 (*kOperation)(ExtF80, ExtF80), Real (*kDirect)(Real, Real),
          double (*kInDouble)(double, double), bool kUseDirect>
void RealOperation(benchmark::State& state) {
  const std::vector<Real>& left = Reals();
  std::vector<Real> right(left.begin() + 1, left.end());
  right.push_back(left.front());
  for (int i = 0; i < kCount; ++i) {
    const double a = left[i].ToDouble(), b = right[i].ToDouble();
    const Real extended = Extended(kOperation, left[i], right[i]);
    const double result = extended.ToDouble();
    const double scale = std::max(std::abs(kInDouble(a, b)), std::abs(a) + std::abs(b));
    if (std::abs(result - kInDouble(a, b)) > scale * 0x1p-38) {
      bench::FailCheck(state, "result differs");
    }
    if (!(kDirect(left[i], right[i]) == extended)) {
      bench::FailCheck(state, "the direct path differs from the extended one");
    }
  }
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      if constexpr (kUseDirect) {
        benchmark::DoNotOptimize(kDirect(left[i], right[i]));
      } else {
        benchmark::DoNotOptimize(Extended(kOperation, left[i], right[i]));
      }
    }
  }
  CountItems(state);
}
double Plus(double a, double b) { return a + b; }
double Times(double a, double b) { return a * b; }
double Over(double a, double b) { return a / b; }
BENCHMARK(RealOperation<ExtF80Add, RealAdd, Plus, false>)->Name("BM_RealAdd");
BENCHMARK(RealOperation<ExtF80Mul, RealMul, Times, false>)->Name("BM_RealMul");
BENCHMARK(RealOperation<ExtF80Div, RealDiv, Over, false>)->Name("BM_RealDiv");
BENCHMARK(RealOperation<ExtF80Add, RealAdd, Plus, true>)->Name("BM_RealAddDirect");
BENCHMARK(RealOperation<ExtF80Mul, RealMul, Times, true>)->Name("BM_RealMulDirect");
BENCHMARK(RealOperation<ExtF80Div, RealDiv, Over, true>)->Name("BM_RealDivDirect");

}  // namespace
}  // namespace tallix
