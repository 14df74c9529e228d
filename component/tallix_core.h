#ifndef TALLIX_COMPONENT_TALLIX_CORE_H_
#define TALLIX_COMPONENT_TALLIX_CORE_H_

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/rules/arithmetic.h"
#include "component/rules/errors.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/signs.h"
#include "component/rules/stop_check.h"
#include "component/rules/text.h"
#include "component/rules/work_count.h"
#include "platform/thread_message_hook.h"
#include "tallix/tallix.h"

namespace tallix::detail {

// The two paths, which the core drives and which include it in turn.
class FrozenText;
struct FrozenSpan;
struct PlainProgram;
struct CallProgram;
struct CompiledText;

// Removes every blank and every thousands separator.
std::string StripBlanks(std::string_view S, char thousands_separator);

// Whether every ')' closes a '(' before it and every '(' is closed.
bool ParenthesesBalanced(std::string_view S);

// The stages of one calculation, working on the fields of one TTallix. Each
// operation is a stage of the rewriting that Calculate performs; they report
// errors through Report and stop when ErrorFlag is set.
class TallixCore {
 public:
  explicit TallixCore(TTallix& owner)
      : t_(owner),
        cancel_(owner.cancel_source_ != nullptr ? owner.cancel_source_ : &owner.cancel_requested_),
        work_(owner.MaxWork, *cancel_) {}

  void Calculate();

  // Makes `flag` cancel every later Calculate of `calc` as TTallix::Cancel
  // does, in its place (Options::cancel, whose instance no one else can
  // cancel); null goes back to TTallix::Cancel.
  static void WatchCancel(TTallix& calc, const std::atomic<bool>* flag) {
    calc.cancel_source_ = flag;
  }

  // Reports the error `kind` as its row in rules/errors.h says, the name of
  // a variable after its text; throws WorkLimitReached when counting the
  // text passes MaxWork.
  void Report(ErrorKind kind, std::string_view name = {});
  Text ReduceExpression(Text S);
  void FoldSigns(Text& S);
  Text ReduceParentheses(Text S);
  // Replaces the group that the ')' at working[i] closes, which opened at
  // the last of `open`, by its value in `out`; false when it keeps its
  // inside, so that the rest goes to ReduceGroupsAroundKeptText.
  bool ReduceWrittenGroup(Text& out, std::vector<std::size_t>& open, const Text& working,
                          std::size_t i);
  // The rest of the group pass once a group has kept its inside: `out` as
  // it stands, with the starts of the `open` groups, then `rest`.
  Text ReduceGroupsAroundKeptText(const Text& out, std::vector<std::size_t> open, TextView rest);
  // Replaces the group of `text` that opened at `start` by its value, or
  // keeps its inside.
  void ReduceKeptGroup(FrozenText& text, std::size_t start);
  // ResolveOperand for an operand of a kept text.
  bool ResolveKeptOperand(const FrozenText& text, FrozenSpan span, bool is_right);
  Text NormaliseOperators(Text S);
  Text ReduceFlat(Text& S);
  // Computes the operation of `op` on the operand texts and returns the
  // value's text, also giving the Real that it stands for (the text reads
  // back to exactly it), so that a caller need not read it again; the
  // empty text when the flag was set or an error was reported.
  Text ApplyOperation(TextView left, Unit op, TextView right, Real& value);
  // The computing step of ApplyOperation on the two values read; false
  // when the flag was set or an error was reported. (Values go out through
  // a reference: store forwarding, bench/ext_f80_bench.cc.)
  bool ApplyOperator(Real left, Unit op, Real right, Real& result);

  // Runs the program of a plain text, as Calculate would calculate the
  // text from its step on: by `call`, its decoded steps, when given.
  void RunPlain(const PlainProgram& program, const CallProgram* call = nullptr);
  // RunPlain for the kept program of an unchanged text, decoded (call_program.h)
  // the first time.
  void RunKept(CompiledText& kept);
  // The program of Expression (without blanks), which the kept key does not
  // hold, compiled now and kept with `thousands` as its key; null when the
  // text is not plain.
  const PlainProgram* CompiledProgram(char thousands);
  // Reports a failed operation: error 1 with the flag set first, or 5.
  void ReportOperationFailure(OpStatus status);
  // The end of Calculate: `value` is what the text reduced to, none when it
  // is no number (error 4 "Invalid expression"). Nothing happens when an
  // error has already stopped the calculation.
  void Finish(std::optional<Real> value);
  // The value of a text that is a lone name, with its sign, asked of the
  // host: none when no handler is set (nothing is reported) or when the
  // host refuses the name (error 3).
  std::optional<Real> AskLoneName(std::string_view name, bool negative);

 private:
  // Asks the host for `name` (without its sign); true when it was accepted,
  // with the value in LookupValue.
  bool AskVariable(TextView name);
  bool AskVariable(std::string_view name);
  // The same for a name of a program, after counting `work_before`.
  bool AskVariable(const std::string& name, std::size_t work_before = 0);
  // Replaces an operand of the flat reduction that is a name (after its
  // signs) by the host's value; false when the reduction stops there.
  bool ResolveOperand(Text& operand, bool is_right);
  // Reports error 3 for `name`.
  void ReportUnrecognizedVariable(std::string_view name) {
    Report(ErrorKind::kUnrecognizedVariable, name);
  }

  class PlainHost;  // the component as the host of a program run

  // Sets ErrorFlag, and Value to 0 when `clear_value`.
  void Stop(bool clear_value = true);
  // The first operation after an error: when ErrorFlag is set, it computes
  // nothing and Value becomes 0 (true).
  bool StoppedByError() {
    if (!t_.ErrorFlag_) return false;
    t_.Value_ = Real{};
    return true;
  }
  void Step(TextView text);

  // Adds `amount` to the work of this calculation (rules/work_count.h);
  // past TTallix::MaxWork it throws WorkLimitReached, which Calculate turns
  // into error 7. Checks for a cancel first.
  void CountWork(std::size_t amount) { work_.Count(amount); }
  // Throws CancelRequested, which Calculate turns into error 8, when a
  // cancel has been asked for.
  void CheckCancel() const { work_.CheckCancel(); }
  // Gives the message hook its turn, which may ask for a cancel.
  void ProcessMessagesTurn() {
    ProcessMessages(hook_);
    CheckCancel();
  }
  void CalculateSteps();
  // CalculateSteps for any text but the kept program's: compiled or
  // rewritten, with the thread's thousands separator.
  [[gnu::noinline]] void CalculateText(char thousands, bool compile);

  TTallix& t_;
  // The request that cancels this calculation.
  const std::atomic<bool>* cancel_;
  WorkCount work_;
  const ProcessMessagesHook& hook_ = ThreadMessagesHook();
  // The whole text around the group being reduced, for OnStep.
  TextView step_prefix_;
  TextView step_suffix_;
  bool step_inside_group_ = false;
};

// Whether the calling thread's last OnGetVariable call was accepted.
extern thread_local bool VariableAccepted;

// Whether plain texts are compiled and run (the default) or rewritten like
// every other text, on the calling thread. The tests compare
// the two ways.
void SetPlainPathEnabled(bool enabled);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_TALLIX_CORE_H_
