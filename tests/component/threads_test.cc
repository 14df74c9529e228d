// Calculators on different threads share nothing: each thread's handlers see
// only their own names and acceptances.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tallix/tallix.h"

namespace tallix {
namespace {

TEST(ThreadsTest, InstancesOnDifferentThreadsDoNotShareState) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      TTallix calc(nullptr);
      // Even threads know A, odd threads refuse it: a shared acceptance flag
      // would let one thread's answer leak into another's.
      calc.OnGetVariable = [t](std::string name, Real& value, bool& accepted) {
        if (name == "A" && t % 2 == 0) {
          value = RealFromDouble(t + 1);
          accepted = true;
        }
      };
      int hooks = 0;
      SetProcessMessagesHook([&hooks] { ++hooks; });
      for (int i = 0; i < kRounds; ++i) {
        calc.Expression = "A*2+1";
        calc.Calculate();
        const double expected = t % 2 == 0 ? 2.0 * (t + 1) + 1 : 0.0;
        if (calc.Value().ToDouble() != expected || calc.ErrorFlag() != (t % 2 != 0)) ++wrong;
      }
      if (hooks != (t % 2 == 0 ? kRounds : 0)) ++wrong;
      SetProcessMessagesHook({});
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tallix
