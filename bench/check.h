#ifndef TALLIX_BENCH_CHECK_H_
#define TALLIX_BENCH_CHECK_H_

// A benchmark whose result is wrong is skipped and makes the whole run fail
// (exit status 1), so that CI's short run catches it; a peer's refusal or
// crash is only skipped.
#include <benchmark/benchmark.h>

namespace tallix::bench {

inline bool& AnyCheckFailed() {
  static bool failed = false;
  return failed;
}

inline void FailCheck(benchmark::State& state, const char* what) {
  AnyCheckFailed() = true;
  state.SkipWithError(what);
}

}  // namespace tallix::bench

#endif  // TALLIX_BENCH_CHECK_H_
