#include "tallix/message_hook.h"

#include <atomic>
#include <utility>

#include "platform/thread_message_hook.h"

namespace tallix {

namespace detail {

// While no thread has a hook, a calculation need not look for its thread's.
std::atomic<int> threads_with_messages_hook = 0;

}  // namespace detail

namespace {

// Per thread, so that calculators on different threads never share a hook.
struct HookSlot {
  ProcessMessagesHook hook;
  ~HookSlot() {
    if (hook) detail::threads_with_messages_hook.fetch_sub(1, std::memory_order_relaxed);
  }
};
thread_local HookSlot current;

}  // namespace

void SetProcessMessagesHook(ProcessMessagesHook hook) {
  const bool had = static_cast<bool>(current.hook);
  current.hook = std::move(hook);
  const bool has = static_cast<bool>(current.hook);
  if (has != had) {
    detail::threads_with_messages_hook.fetch_add(has ? 1 : -1, std::memory_order_relaxed);
  }
}

void ProcessMessages() { detail::ProcessMessages(current.hook); }

namespace detail {

const ProcessMessagesHook& ThreadMessagesHook() { return current.hook; }

bool CallingThreadHasMessagesHook() { return static_cast<bool>(current.hook); }

}  // namespace detail

}  // namespace tallix
