#ifndef TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_
#define TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_

#include "tallix/message_hook.h"

namespace tallix::detail {

// Returns the calling thread's hook itself, which SetProcessMessagesHook
// changes in place: a calculation that gives the hook many turns finds it
// once instead of at every turn. Valid while the thread lives.
const ProcessMessagesHook& ThreadMessagesHook();

// Whether the calling thread has a hook set; without a thread-local lookup
// while no thread has one.
bool ThreadHasMessagesHook();

// ProcessMessages with the hook found before.
inline void ProcessMessages(const ProcessMessagesHook& hook) {
  if (hook) hook();
}

}  // namespace tallix::detail

#endif  // TALLIX_PLATFORM_THREAD_MESSAGE_HOOK_H_
