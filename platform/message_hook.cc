#include "tallix/message_hook.h"

#include <atomic>
#include <utility>

#include "platform/thread_message_hook.h"

namespace tallix {
namespace {

// How many threads have a hook set: while none has, a calculation need not
// look for its thread's.
std::atomic<int> threads_with_hook = 0;

// Per thread, so that calculators on different threads never share a hook.
struct HookSlot {
  ProcessMessagesHook hook;
  ~HookSlot() {
    if (hook) threads_with_hook.fetch_sub(1, std::memory_order_relaxed);
  }
};
thread_local HookSlot current;

}  // namespace

void SetProcessMessagesHook(ProcessMessagesHook hook) {
  const bool had = static_cast<bool>(current.hook);
  current.hook = std::move(hook);
  const bool has = static_cast<bool>(current.hook);
  if (has != had) threads_with_hook.fetch_add(has ? 1 : -1, std::memory_order_relaxed);
}

void ProcessMessages() { detail::ProcessMessages(current.hook); }

namespace detail {

const ProcessMessagesHook& ThreadMessagesHook() { return current.hook; }

bool ThreadHasMessagesHook() {
  return threads_with_hook.load(std::memory_order_relaxed) != 0 && current.hook;
}

}  // namespace detail

}  // namespace tallix
