#include "tallix/message_hook.h"

#include <utility>

#include "platform/thread_message_hook.h"

namespace tallix {
namespace {

// Per thread, so that calculators on different threads never share a hook.
thread_local ProcessMessagesHook current_hook;

}  // namespace

void SetProcessMessagesHook(ProcessMessagesHook hook) { current_hook = std::move(hook); }

void ProcessMessages() { detail::ProcessMessages(current_hook); }

namespace detail {

const ProcessMessagesHook& ThreadMessagesHook() { return current_hook; }

}  // namespace detail

}  // namespace tallix
