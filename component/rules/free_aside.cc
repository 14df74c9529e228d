#include "component/rules/free_aside.h"

#include <mutex>
#include <thread>
#include <vector>

// The freeing thread and the blocks waiting for it.
namespace tallix::detail {
namespace {

struct Waiting {
  std::mutex mutex;
  std::vector<std::unique_ptr<HeldAside>> held;
  bool freeing = false;  // a thread is freeing them
};

// Never destroyed: the freeing thread may still use it as the process ends.
Waiting& TheWaiting() {
  static Waiting* const waiting = new Waiting;
  return *waiting;
}

// Frees the waiting blocks until none is left.
void FreeWaiting(Waiting& waiting) {
  std::unique_lock lock(waiting.mutex);
  while (!waiting.held.empty()) {
    std::vector<std::unique_ptr<HeldAside>> taken = std::move(waiting.held);
    waiting.held.clear();
    lock.unlock();
    taken.clear();
    lock.lock();
  }
  waiting.freeing = false;
}

}  // namespace

void FreeAside(std::unique_ptr<HeldAside> held) noexcept {
  Waiting& waiting = TheWaiting();
  std::lock_guard lock(waiting.mutex);
  try {
    waiting.held.push_back(std::move(held));
  } catch (...) {
    return;  // no room to wait: freed here as `held` goes
  }
  if (waiting.freeing) return;
  try {
    std::thread(FreeWaiting, std::ref(waiting)).detach();
    waiting.freeing = true;
  } catch (...) {
    // No thread: freed here, the lock held the while.
    waiting.held.clear();
  }
}

}  // namespace tallix::detail
