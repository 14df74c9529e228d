#include "tallix/message_hook.h"

#include <utility>

namespace tallix {
namespace {

// Per thread, so that calculators on different threads never share a hook.
thread_local ProcessMessagesHook current_hook;

}  // namespace

void SetProcessMessagesHook(ProcessMessagesHook hook) { current_hook = std::move(hook); }

void ProcessMessages() {
  if (current_hook) current_hook();
}

}  // namespace tallix
