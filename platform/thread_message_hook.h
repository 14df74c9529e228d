#ifndef TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_
#define TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_

#include <atomic>

#include "tallix/message_hook.h"

namespace tallix::detail {

// Returns the calling thread's hook itself, which SetProcessMessagesHook
// changes in place: a calculation that gives the hook many turns finds it
// once instead of at every turn. Valid while the thread lives.
const ProcessMessagesHook& ThreadMessagesHook();

// How many threads have a hook set (message_hook.cc).
extern std::atomic<int> threads_with_messages_hook;

// Whether the calling thread has a hook set.
bool CallingThreadHasMessagesHook();

// Whether the calling thread has a hook set; without a call or a
// thread-local lookup while no thread has one.
inline bool ThreadHasMessagesHook() {
  return threads_with_messages_hook.load(std::memory_order_relaxed) != 0 &&
         CallingThreadHasMessagesHook();
}

// ProcessMessages with the hook found before.
inline void ProcessMessages(const ProcessMessagesHook& hook) {
  if (hook) hook();
}

}  // namespace tallix::detail

#endif  // TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_
