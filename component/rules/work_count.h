#ifndef TALLIX_COMPONENT_RULES_WORK_COUNT_H_
#define TALLIX_COMPONENT_RULES_WORK_COUNT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "component/rules/stop_check.h"

// What the work of one calculation counts, against its bound
// (TTallix::MaxWork, Options::max_work) and its cancel request: each name
// handed to the host, each error text reported and each step shown counts
// its characters plus one (TextWork), each operation computed and each group
// reduced one (kStepWork). These are what the rules of the calculation
// define, so the count does not depend on how a path holds its text. Both
// hosts of a calculation (TTallix's core and a Formula's run) count by
// WorkCount.
namespace tallix::detail {

// Leaves the stages of a calculation once its work passes the bound.
struct WorkLimitReached {};

// The work of an operation computed or a group reduced.
inline constexpr std::size_t kStepWork = 1;

// The work of a text of `characters` handed to the host.
constexpr std::size_t TextWork(std::size_t characters) { return characters + 1; }

// A request that is never made, for a calculation without a cancel flag.
inline const std::atomic<bool> kNeverCancelled{false};

// The work of one calculation so far.
class WorkCount {
 public:
  // `bound` (0: none) is read at every count, so that a handler may change
  // it while the calculation runs; both must outlive the count.
  WorkCount(const std::uint64_t& bound, const std::atomic<bool>& cancel)
      : bound_(bound), cancel_(cancel) {}

  // Adds `amount` after checking for a cancel; throws WorkLimitReached once
  // the work passes the bound.
  void Count(std::size_t amount) {
    CheckCancel();
    work_ += amount;
    if (bound_ != 0 && work_ > bound_) throw WorkLimitReached{};
  }

  // Throws CancelRequested when a cancel has been asked for.
  void CheckCancel() const {
    if (cancel_.load(std::memory_order_relaxed)) throw CancelRequested{};
  }

  bool CancelRequestedNow() const { return cancel_.load(std::memory_order_relaxed); }

 private:
  const std::uint64_t& bound_;
  const std::atomic<bool>& cancel_;
  std::uint64_t work_ = 0;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_WORK_COUNT_H_
