// The calculation of a plain text: its program (plain_program.h) run with
// the component's handlers answering, and the program of the last text kept
// for the next Calculate.
#include <string>
#include <utility>

#include "component/plain/call_program.h"
#include "component/plain/compiled_text.h"
#include "component/plain/plain_program.h"
#include "component/rules/free_aside.h"
#include "component/rules/trailing_point.h"
#include "component/tallix_core.h"
#include "tallix/message_hook.h"

namespace tallix::detail {

// The component as the host of a program run.
class TallixCore::PlainHost {
 public:
  explicit PlainHost(TallixCore& core) : core_(core) {}

  // A handler may set MaxWork while the calculation runs: always counted,
  // in blocks between two things a handler or the caller sees.
  static constexpr bool kCountsInBlocks = true;
  static bool CountsWork() { return true; }
  bool HasMessages() const { return static_cast<bool>(core_.hook_); }
  void CountWork(std::size_t amount) { core_.CountWork(amount); }
  // Every name is asked of the handler.
  static const double* NamesAtHand() { return nullptr; }

  bool Ask(const PlainProgram& program, std::uint32_t name, double& value,
           std::uint64_t work_before = 0) {
    const std::string& text = program.names[name];
    if (!core_.AskVariable(text, work_before)) {
      core_.ReportUnrecognizedVariable(std::string_view(text));
      return false;
    }
    // A zero, whatever its bytes, is +0.
    value = ToRealDouble(core_.t_.LookupValue_);
    return true;
  }

  void OperationFailed(OpStatus status) { core_.ReportOperationFailure(status); }
  void Messages() { core_.ProcessMessagesTurn(); }
  void Finish(std::optional<Real> value) { core_.Finish(value); }
  std::optional<Real> AskLoneName(const PlainProgram& program, std::uint32_t name, bool negative) {
    return core_.AskLoneName(program.names[name], negative);
  }

 private:
  TallixCore& core_;
};

// <run> = the program run on the host's values (by its decoded steps when
// given), or its constant given at once
void TallixCore::RunPlain(const PlainProgram& program, const CallProgram* call) {
  // With no work bound, no cancel request and no message hook, nothing can
  // be shown or stop on the way: a program that computes nothing gives its
  // value at once. (No handler runs meanwhile that could set a bound.)
  if (GivesConstantAtOnce(program, t_.MaxWork, work_.CancelRequestedNow(),
                          static_cast<bool>(hook_))) {
    Finish(*program.constant);
    return;
  }
  PlainHost host(*this);
  if (call != nullptr) {
    CallRun<PlainHost>(program, *call, host).Run();
  } else {
    PlainRun<PlainHost>(program, host).Run();
  }
}

// <run again> = the kept program decoded for a call run, the second time on
void TallixCore::RunKept(CompiledText& kept) {
  if (!kept.decoded) {
    kept.decoded = true;
    kept.call_made = MakeCallProgram(kept.program, kept.call);
  }
  RunPlain(kept.program, kept.call_made ? &kept.call : nullptr);
}

namespace {
thread_local std::unique_ptr<CompiledText> left_behind;
}  // namespace

// Inlined into CompiledProgram, its one caller: a call and the pointer
// handed back cost a new instance more than the work.
[[gnu::always_inline]] inline std::unique_ptr<CompiledText> CompiledText::Take() {
  // Found once: each use of a thread_local with a destructor checks that
  // it is set up.
  std::unique_ptr<CompiledText>& left = left_behind;
  if (!left) return std::make_unique<CompiledText>();
  std::unique_ptr<CompiledText> taken = std::move(left);
  taken->text.clear();
  taken->key_in_program = false;
  taken->thousands_separator = 0;
  taken->plain = false;
  taken->decoded = false;
  taken->call_made = false;
  return taken;
}

// <kept program> = the program of a changed text, kept for the next call
const PlainProgram* TallixCore::CompiledProgram(char thousands) {
  if (!t_.compiled_) t_.compiled_ = CompiledText::Take();
  CompiledText& kept = *t_.compiled_;
  const std::string_view expression = t_.Expression;
  kept.thousands_separator = thousands;
  kept.plain = CompilePlain(expression, kept.program);
  kept.decoded = false;
  kept.call_made = false;
  if (kept.call.steps.capacity() * sizeof(CallStep) > kKeptBytesPerThread) {
    kept.call.steps = {};  // what a long text took is not held for a short one
  }
  // Folding sign runs shortens the text: the program's text is Expression
  // itself, less a trailing '.', exactly when it is as long.
  const std::string_view unpointed = WithoutTrailingPoint(expression);
  kept.trailing_point = unpointed.size() != expression.size();
  kept.key_in_program = kept.plain && kept.program.text.size() == unpointed.size();
  if (kept.key_in_program) {
    kept.text.clear();
  } else {
    // The text of a program that did not compile is no key: its room holds
    // the key, so that the text is held once.
    if (!kept.plain) kept.text.swap(kept.program.text);
    kept.text.assign(expression);
    if (!kept.plain) {
      const std::size_t bytes = kept.program.text.capacity();
      FreeAside(std::exchange(kept.program.text, std::string()), bytes);
    }
  }
  return kept.plain ? &kept.program : nullptr;
}

void CompiledText::Leave(std::unique_ptr<CompiledText>& gone) {
  const PlainProgram& p = gone->program;
  const std::size_t bytes =
      gone->text.capacity() + p.text.capacity() + p.code.capacity() * sizeof(PlainInstruction) +
      p.constants.capacity() * sizeof(double) + p.names.capacity() * sizeof(std::string) +
      gone->call.steps.capacity() * sizeof(CallStep);
  if (bytes <= kKeptBytesPerThread) left_behind = std::move(gone);
}

}  // namespace tallix::detail
