#ifndef PYTHON_SRC_INTERRUPT_WATCH_H_
#define PYTHON_SRC_INTERRUPT_WATCH_H_

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "python/src/callbacks.h"

namespace tallix::python {

namespace py = pybind11;

// Lets Ctrl-C stop a calculation that runs with the GIL released, on
// Python's main thread (signals reach Python there only; elsewhere a watch
// does nothing). While a watch lives:
//   - a SIGINT calls `cancel` at once, from the signal handler, so that the
//     calculation stops within milliseconds whatever it is doing; the
//     handler Python had for SIGINT runs too, as before;
//   - the main thread's message hook, at most every kInterval, takes the GIL
//     and runs Python's signal handlers, so that another signal whose
//     handler raises stops the calculation as well.
// When a handler raises (a KeyboardInterrupt), the exception goes to `gate`,
// to be raised once the calculation has returned: a SIGINT's handler runs as
// the watch ends, with the GIL held again. `cancel` must be safe in a
// signal handler (an atomic store, TTallix::Cancel).
//
// The SIGINT handler is installed once, in front of the one Python had, and
// stays: it only forwards while no watch lives. Python's signal.signal puts
// its own back; the watch installs its handler again at one watch in
// kRecheckEvery and at each turn of the hook, unless SIGINT is then ignored
// or left to its default.
class InterruptWatch {
 public:
  // Made with the GIL held.
  InterruptWatch(CallbackGate& gate, std::function<void()> cancel);
  // With the GIL held: hands the hook back to the watch before it, if any,
  // and runs Python's handlers when a SIGINT came while it lived.
  ~InterruptWatch();

  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // From the SIGINT handler, on any thread.
  void Interrupted() noexcept {
    interrupted_.store(true, std::memory_order_relaxed);
    cancel_();
  }

 private:
  // Often enough for a person's Ctrl-C, rarely enough that taking the GIL
  // costs nothing measurable.
  static constexpr std::chrono::milliseconds kInterval{20};
  // Looking at the installed handler is a system call: a watch costs a
  // fraction of a microsecond, so only one in this many looks.
  static constexpr std::uint64_t kRecheckEvery = 1024;

  void Turn();
  // Runs Python's handlers of the signals that came; true when one raised,
  // its exception kept in the gate.
  bool RunSignalHandlers();

  CallbackGate& gate_;
  std::function<void()> cancel_;
  bool active_ = false;
  InterruptWatch* previous_ = nullptr;
  std::uint64_t turns_ = 0;
  std::chrono::steady_clock::time_point next_check_;
  std::atomic<bool> interrupted_{false};
};

}  // namespace tallix::python

#endif  // PYTHON_SRC_INTERRUPT_WATCH_H_
