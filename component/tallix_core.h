#ifndef TALLIX_COMPONENT_TALLIX_CORE_H_
#define TALLIX_COMPONENT_TALLIX_CORE_H_

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/frozen_text.h"
#include "component/plain_text.h"
#include "component/text.h"
#include "tallix/tallix.h"

namespace tallix::detail {

// Removes every blank and every thousands separator.
std::string StripBlanks(std::string_view S, char thousands_separator);

// The text with "*" put between ")(", ")digit" and "digit(".
Text InsertImplicitMultiplication(TextView text);

// Whether every ')' closes a '(' before it and every '(' is closed.
bool ParenthesesBalanced(std::string_view S);

// Leaves the stages of a calculation once its work passes TTallix::MaxWork.
struct WorkLimitReached {};

// Leaves the stages of a calculation once a cancel has been asked for.
struct CancelRequested {};

// The stages of one calculation, working on the fields of one TTallix. Each
// operation is a stage of the rewriting that Calculate performs; they report
// errors through ReportError and stop when ErrorFlag is set.
class TallixCore {
 public:
  explicit TallixCore(TTallix& owner) : t_(owner) {}

  void Calculate();

  // Makes `flag` cancel every later Calculate of `calc` as TTallix::Cancel
  // does (Options::cancel); null stops watching.
  static void WatchCancel(TTallix& calc, const std::atomic<bool>* flag) {
    calc.cancel_source_ = flag;
  }

  void ReportError(int n, std::string text);
  Text ReduceExpression(Text S);
  void FoldSigns(Text& S);
  Text ReduceParentheses(Text S);
  // The rest of the group pass once a group has kept its inside: `out` as
  // it stands, with the starts of the `open` groups, then `rest`.
  Text ReduceGroupsAroundKeptText(const Text& out, std::vector<std::size_t> open, TextView rest);
  // ResolveOperand for an operand of a kept text.
  bool ResolveKeptOperand(const FrozenText& text, FrozenText::Span span, bool is_right);
  Text NormaliseOperators(Text S);
  Text ReduceFlat(Text& S);
  Text ApplyOperation(TextView S);
  // The same, also giving the Real that the returned text stands for (the
  // text reads back to exactly it), so that a caller need not read it again.
  Text ApplyOperation(TextView S, Real& value);
  // The computing step of ApplyOperation on the two values read; false
  // when the flag was set or an error was reported. (Values go out through
  // a reference: an optional<Real> is built in pieces and read back whole,
  // a store-forwarding stall on every operation.)
  bool ApplyOperator(Real left, Unit op, Real right, Real& result);

  // Calculates a plain text (plain_text.h) with its values kept as numbers,
  // as Calculate would from its step on; false, having done nothing, for any
  // other text.
  bool CalculatePlain(std::string_view text);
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
  // Replaces an operand of the flat reduction that is a name (after its
  // signs) by the host's value; false when the reduction stops there.
  bool ResolveOperand(Text& operand, bool is_right);
  void ReportUnrecognizedVariable(TextView name);
  void ReportUnrecognizedVariable(std::string_view name);

  // The plain path (calculate_plain.cc).
  bool ResolvePlainOperand(const PlainToken& t, bool with_sign_after_operator, Real& value);
  // A name, or a number beyond the Real range.
  bool ResolveRarePlainOperand(const PlainToken& t, bool with_sign_after_operator, Real& value);
  std::optional<Real> ReducePlainFlat(PlainToken* tokens, std::size_t n);
  void FirstPlainOperationAfterError(const PlainToken* tokens, const PlainGroup& group);
  // Replaces the group, which ends at `end`, by its value (true) or keeps
  // its inside (false).
  bool ReducePlainGroup(PlainToken* tokens, std::size_t end, const PlainGroup& group);
  // Shows the whole text while `flat` holds [0, kept) and [next, n).
  void PlainStep(const PlainToken* flat, std::size_t kept, std::size_t next, std::size_t n);

  void MarkStopped();
  void Step(TextView text);

  // Adds `amount` to the work of this calculation; past TTallix::MaxWork it
  // throws WorkLimitReached, which Calculate turns into error 7. Checks for
  // a cancel first.
  void CountWork(std::size_t amount);
  // Throws CancelRequested, which Calculate turns into error 8, when a
  // cancel has been asked for.
  void CheckCancel() const;
  // Gives the message hook its turn, which may ask for a cancel.
  void ProcessMessagesTurn();
  // Ends the calculation with a report that bypasses the work count.
  void Stop(int n, const char* text);
  void CalculateSteps();

  TTallix& t_;
  std::uint64_t work_ = 0;
  // The whole text around the group being reduced, for OnStep.
  TextView step_prefix_;
  TextView step_suffix_;
  bool step_inside_group_ = false;
  // The plain path: its workspace, and for the steps observer the group
  // being reduced and the index of its ')' among the tokens.
  PlainWorkspace* plain_ = nullptr;
  const PlainGroup* plain_group_ = nullptr;
  std::size_t plain_rest_ = 0;
};

// Whether the calling thread's last OnGetVariable call was accepted.
extern thread_local bool VariableAccepted;

// Whether plain texts are calculated on their values (the default) or
// rewritten like every other text, on the calling thread. The tests compare
// the two ways.
void SetPlainPathEnabled(bool enabled);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_TALLIX_CORE_H_
