#ifndef TALLIX_MESSAGE_HOOK_H_
#define TALLIX_MESSAGE_HOOK_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <functional>

#include "tallix/export.h"

namespace tallix {

// The routine that lets a host process its pending window messages in the
// middle of a calculation (a GUI host runs its event queue there).
using ProcessMessagesHook = std::function<void()>;

// Sets the hook of the calling thread; an empty function restores the default,
// which does nothing. Each thread has its own hook.
TALLIX_EXPORT void SetProcessMessagesHook(ProcessMessagesHook hook);

// Calls the calling thread's hook once.
TALLIX_EXPORT void ProcessMessages();

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_MESSAGE_HOOK_H_
