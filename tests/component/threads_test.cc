// Calculators on different threads share nothing: each thread's handlers see
// only their own names and acceptances.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tallix/tallix.h"
#include "tallix/tallix_c.h"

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

// Two threads calculate on one C handle: the one that finds it calculating
// gets TALLIX_BUSY, and every other call the status of its own calculation,
// never that of the other thread's, which has started by the time it reads.
TEST(ThreadsTest, CHandleStatusIsTheCallersOwn) {
  constexpr int kRounds = 20000;
  tallix_calculator* calc = tallix_create();
  ASSERT_NE(calc, nullptr);
  ASSERT_EQ(tallix_set_expression(calc, "1/0", 3), TALLIX_OK);
  std::atomic<int> wrong{0};
  const auto loop = [&] {
    for (int i = 0; i < kRounds; ++i) {
      const tallix_status status = tallix_calculate(calc);
      if (status != TALLIX_BUSY && status != TALLIX_FAILED) ++wrong;
    }
  };
  std::thread other(loop);
  loop();
  other.join();
  tallix_free(calc);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tallix
