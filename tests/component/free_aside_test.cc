// Blocks freed aside: on another thread past the bound, here below it, and
// none lost when several threads hand theirs over at once.
#include "component/rules/free_aside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tallix::detail {
namespace {

// Records the thread that destroys it; a moved-from one records nothing.
struct Witness {
  std::shared_ptr<std::atomic<std::thread::id>> by;
  explicit Witness(std::shared_ptr<std::atomic<std::thread::id>> b) : by(std::move(b)) {}
  Witness(Witness&&) = default;
  ~Witness() {
    if (by) by->store(std::this_thread::get_id());
  }
};

// Waits for `done` to hold, generously: a freeing thread may be slow to start.
template <typename F>
bool Eventually(F done) {
  for (int i = 0; i < 3000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(FreeAsideTest, PastTheBoundOnAnotherThreadBelowItHere) {
  auto small = std::make_shared<std::atomic<std::thread::id>>();
  FreeAside(Witness(small), kFreeAsideBytes);
  EXPECT_EQ(small->load(), std::this_thread::get_id());

  auto large = std::make_shared<std::atomic<std::thread::id>>();
  FreeAside(Witness(large), kFreeAsideBytes + 1);
  ASSERT_TRUE(Eventually([&] { return large->load() != std::thread::id(); }));
  EXPECT_NE(large->load(), std::this_thread::get_id());
}

// Values and the allocator's blocks from several threads at once: each is
// freed once (a block freed twice or not at all shows under the sanitizers).
TEST(FreeAsideTest, EveryBlockOfSeveralThreadsFreed) {
  constexpr int kThreads = 4;
  constexpr int kEach = 8;
  std::vector<std::shared_ptr<std::atomic<std::thread::id>>> witnessed;
  for (int i = 0; i < kThreads * kEach; ++i) {
    witnessed.push_back(std::make_shared<std::atomic<std::thread::id>>());
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        FreeAside(Witness(witnessed[t * kEach + i]), kFreeAsideBytes + 1);
        // Reserved, never touched: no page of it is used.
        std::vector<char, AsideAllocator<char>> block;
        block.reserve(kFreeAsideBytes + 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(Eventually([&] {
    for (const auto& by : witnessed) {
      if (by->load() == std::thread::id()) return false;
    }
    return true;
  }));
}

}  // namespace
}  // namespace tallix::detail
