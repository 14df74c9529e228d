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

}  // namespace

InterruptWatch::InterruptWatch(CallbackGate& gate, std::function<void()> cancel)
    : gate_(gate), cancel_(std::move(cancel)) {
  if (!OnMainThread()) return;
  active_ = true;
  next_check_ = std::chrono::steady_clock::now() + kInterval;
  SetProcessMessagesHook([this] { Turn(); });
}

InterruptWatch::~InterruptWatch() {
  if (active_) SetProcessMessagesHook({});
}

void InterruptWatch::Turn() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_check_) return;
  next_check_ = now + kInterval;
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) {
    gate_.Keep(py::error_already_set());
    cancel_();
  }
}

}  // namespace tallix::python
