#include "python/src/interrupt_watch.h"

#include <utility>

#include "tallix/message_hook.h"

namespace tallix::python {
namespace {

bool OnMainThread() {
  static const unsigned long main_thread = [] {
    return py::module_::import("threading")
        .attr("main_thread")()
        .attr("ident")
        .cast<unsigned long>();
  }();
  return PyThread_get_thread_ident() == main_thread;
}

// The watch of the calculation running on the main thread, or null. The
// hook stays installed there, so that a calculation only sets this pointer.
InterruptWatch* current_watch = nullptr;

}  // namespace

InterruptWatch::InterruptWatch(CallbackGate& gate, std::function<void()> cancel)
    : gate_(gate), cancel_(std::move(cancel)) {
  if (!OnMainThread()) return;
  static const bool hook_installed = [] {
    SetProcessMessagesHook([] {
      if (current_watch != nullptr) current_watch->Turn();
    });
    return true;
  }();
  (void)hook_installed;
  active_ = true;
  previous_ = current_watch;
  current_watch = this;
}

InterruptWatch::~InterruptWatch() {
  if (active_) current_watch = previous_;
}

void InterruptWatch::Turn() {
  // The clock starts at the second turn: a short calculation has one, and
  // reading the clock would cost it more than all the rest of the watch.
  if (++turns_ == 1) return;
  const auto now = std::chrono::steady_clock::now();
  if (next_check_ == std::chrono::steady_clock::time_point()) next_check_ = now + kInterval;
  if (now < next_check_) return;
  next_check_ = now + kInterval;
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) {
    gate_.Keep(py::error_already_set());
    cancel_();
  }
}

}  // namespace tallix::python
