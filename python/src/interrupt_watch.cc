#include "python/src/interrupt_watch.h"

#include <signal.h>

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
// hook stays installed there, so that a calculation only sets this pointer;
// the SIGINT handler reads it from any thread.
std::atomic<InterruptWatch*> current_watch{nullptr};
// SIGINT handlers between reading current_watch and done with the watch:
// a watch ends only once none is.
std::atomic<int> handlers_running{0};

// What SIGINT did before Forward was put in front of it.
struct sigaction python_action;

void Forward(int signal, siginfo_t* info, void* context) {
  handlers_running.fetch_add(1, std::memory_order_acquire);
  if (InterruptWatch* watch = current_watch.load(std::memory_order_acquire)) {
    watch->Interrupted();
  }
  handlers_running.fetch_sub(1, std::memory_order_release);
  if ((python_action.sa_flags & SA_SIGINFO) != 0) {
    python_action.sa_sigaction(signal, info, context);
  } else {
    python_action.sa_handler(signal);
  }
}

// Puts Forward in front of SIGINT's handler, unless it is there already or
// SIGINT is ignored or left to its default. With the GIL held (so on one
// thread at a time), while Forward is not installed or forwards to the same.
void InstallForwarding() {
  struct sigaction now {};
  if (sigaction(SIGINT, nullptr, &now) != 0) return;
  if ((now.sa_flags & SA_SIGINFO) != 0) {
    if (now.sa_sigaction == Forward) return;
  } else if (now.sa_handler == SIG_IGN || now.sa_handler == SIG_DFL) {
    return;
  }
  python_action = now;
  struct sigaction forward = now;
  forward.sa_flags |= SA_SIGINFO;
  forward.sa_sigaction = Forward;
  sigaction(SIGINT, &forward, nullptr);
}

}  // namespace

InterruptWatch::InterruptWatch(CallbackGate& gate, std::function<void()> cancel)
    : gate_(gate), cancel_(std::move(cancel)) {
  if (!OnMainThread()) return;
  static const bool hook_installed = [] {
    SetProcessMessagesHook([] {
      if (InterruptWatch* watch = current_watch.load(std::memory_order_relaxed)) watch->Turn();
    });
    return true;
  }();
  (void)hook_installed;
  static std::uint64_t watches = 0;
  if (watches++ % kRecheckEvery == 0) InstallForwarding();
  active_ = true;
  previous_ = current_watch.load(std::memory_order_relaxed);
  current_watch.store(this, std::memory_order_release);
}

InterruptWatch::~InterruptWatch() {
  if (!active_) return;
  current_watch.store(previous_, std::memory_order_release);
  while (handlers_running.load(std::memory_order_acquire) != 0) {
  }
  if (interrupted_.load(std::memory_order_relaxed)) RunSignalHandlers();
}

bool InterruptWatch::RunSignalHandlers() {
  if (PyErr_CheckSignals() == 0) return false;
  gate_.Keep(py::error_already_set());
  return true;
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
  InstallForwarding();
  if (RunSignalHandlers()) cancel_();
}

}  // namespace tallix::python
