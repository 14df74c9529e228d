#ifndef TESTS_COMPONENT_REFERENCE_REFERENCE_TALLIX_H_
#define TESTS_COMPONENT_REFERENCE_REFERENCE_TALLIX_H_

#include <cstdint>
#include <string>

#include "tallix/real.h"
#include "tallix/tallix.h"

namespace tallix::testing {

// A slow, literal model of TTallix::Calculate: it rewrites the expression text
// one rule at a time, exactly as the rules read, rescanning from the start
// after every rewrite. It exists to be obviously right, not fast (its cost is
// quadratic or worse in the length of the text), so that the production
// calculator can be checked against it on many generated expressions.
//
// The host-facing surface mirrors TTallix: the same public fields, the same
// event types, the same results.
class ReferenceTallix {
 public:
  ReferenceTallix() = default;

  // Calculates Expression into Value, firing OnGetVariable and OnError as
  // TTallix does. EOverflow and EDivByZero leave it as they leave TTallix.
  void Calculate();

  Real Value() const { return Value_; }
  int ErrorNumber() const { return ErrorNumber_; }
  const std::string& ErrorText() const { return ErrorText_; }
  bool ErrorFlag() const { return ErrorFlag_; }

  std::string Expression;
  TTallixEventtype OnGetVariable;
  TTallixErrortype OnError;
  // As TTallix::OnStep: the whole text after each rewrite, and inside a
  // group the text around it too; the rewrite that brings a group's inside
  // down to its value shows as the group's replacement.
  TTallixSteptype OnStep;
  // As TTallix::MaxWork: 0 sets no bound.
  std::uint64_t MaxWork = 0;

  // The working text: one unit per character. Units 0..255 are the bytes of
  // the expression; kOwnMinus is the sign that a value written back carries
  // as its own, which no typed byte can be mistaken for.
  using Unit = char16_t;
  using Text = std::u16string;
  static constexpr Unit kOwnMinus = 0x100;

 private:
  // Calculate's stages, in the order in which they run.
  void CalculateSteps();
  static std::string StripBlanks(const std::string& s);
  static bool ParenthesesBalanced(const std::string& s);
  void ReportError(int number, const std::string& text);
  Text ReduceExpression(Text text);
  Text ReduceParentheses(Text text);
  static void FoldSigns(Text& text);
  Text NormaliseOperators(const Text& text);
  Text ReduceFlat(Text& text);
  Text ApplyOperation(const Text& operation);

  // Shows `text` to OnStep, inside the group being reduced when there is one.
  void Step(const Text& text);

  // Resolves one operand text of a flat operation: true when it is (or has
  // become) a number text; false when the reduction has to stop.
  bool ResolveOperand(Text& operand, bool is_right);

  // Asks OnGetVariable for `name`; true when the host accepted it.
  bool AskHost(const Text& name);

  // Adds `amount` to the work of this Calculate; past MaxWork it throws
  // WorkLimitReached, which Calculate reports as error 7.
  void CountWork(std::size_t amount);
  struct WorkLimitReached {};

  std::uint64_t work_ = 0;
  // The text around the group whose inside is being reduced, for OnStep.
  bool in_group_ = false;
  Text group_prefix_;
  Text group_suffix_;
  Real LookupValue_;
  Real Value_;
  std::int16_t ErrorNumber_ = 0;
  bool ErrorFlag_ = false;
  std::string ErrorText_;
};

}  // namespace tallix::testing

#endif  // TESTS_COMPONENT_REFERENCE_REFERENCE_TALLIX_H_
