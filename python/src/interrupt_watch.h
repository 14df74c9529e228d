#ifndef PYTHON_SRC_INTERRUPT_WATCH_H_
#define PYTHON_SRC_INTERRUPT_WATCH_H_

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "python/src/callbacks.h"

namespace tallix::python {

namespace py = pybind11;

// Lets Ctrl-C stop a calculation that runs with the GIL released. While it
// lives, the message hook of Python's main thread, at most every kInterval,
// takes the GIL and runs Python's signal handlers; when one raises (a
// KeyboardInterrupt), the exception goes to `gate`, to be raised once the
// calculation has returned, and `cancel` asks the calculation to stop.
// Signals reach the main thread only, so elsewhere it does nothing. The
// main thread's hook is set on first use and stays; it does nothing while
// no watch lives.
class InterruptWatch {
 public:
  // Made with the GIL held.
  InterruptWatch(CallbackGate& gate, std::function<void()> cancel);
  // Hands the hook back to the watch before it, if any.
  ~InterruptWatch();

  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  // Often enough for a person's Ctrl-C, rarely enough that taking the GIL
  // costs nothing measurable.
  static constexpr std::chrono::milliseconds kInterval{20};

  void Turn();

  CallbackGate& gate_;
  std::function<void()> cancel_;
  bool active_ = false;
  InterruptWatch* previous_ = nullptr;
  std::uint64_t turns_ = 0;
  std::chrono::steady_clock::time_point next_check_;
};

}  // namespace tallix::python

#endif  // PYTHON_SRC_INTERRUPT_WATCH_H_
