#ifndef TALLIX_TALLIX_H_
#define TALLIX_TALLIX_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tallix/component_base.h"
#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/export.h"
#include "tallix/formula.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/real.h"
#include "tallix/regional_settings.h"
#include "tallix/version.h"

namespace tallix {

// The numbers that OnError receives.
enum TallixError : int {
  kErrorDivideByZero = 1,           // "Divide by Zero"
  kErrorUnbalancedParentheses = 2,  // "Unbalanced parentheses"
  kErrorUnrecognizedVariable = 3,   // "Unrecognized Variable " + name
  kErrorInvalidExpression = 4,      // "Invalid expression" / "Invalid Expression"
  kErrorOverflow = 5,               // "Overflow"
  kErrorMissingOperator = 6,        // "Missing Operator"
  kErrorWorkLimit = 7,              // "Work limit exceeded" (only with MaxWork set)
  kErrorCancelled = 8,              // "Calculation cancelled" (after Cancel)
};

// Asks the host for the variable VarName: a handler that knows it writes
// VarVal and sets Accpt; leaving Accpt false refuses the name.
using TTallixEventtype = std::function<void(std::string VarName, Real& VarVal, bool& Accpt)>;

// Receives one error report.
using TTallixErrortype = std::function<void(int Errnum, std::string Errtext)>;

// Observes the expression text after each rewrite of a calculation.
using TTallixSteptype = std::function<void(const std::string& Text)>;

namespace detail {
class TallixCore;
struct CompiledText;
}  // namespace detail

// The expression calculator. Put the text in Expression, call Calculate and
// read Value; names in the text are asked of OnGetVariable, and every error
// the calculator finds is reported through OnError as a number and a text.
//
//   tallix::TTallix calc(nullptr);
//   calc.Expression = "2*(3+4)^2";
//   calc.Calculate();
//   calc.Value().ToDouble();  // 98
//
// One calculation at a time per instance: a Calculate on an instance that is
// calculating (from another thread, or from one of its own handlers) throws
// std::logic_error and leaves the running one intact. Separate instances may
// run on separate threads. Handlers run synchronously inside Calculate.
// Cancel may be called from any thread, a handler or a signal handler.
//
// tallix::Evaluate (evaluate.h) calculates a text in one call on its own
// instance and returns the value, the reports and any exception, never
// throwing.
class TALLIX_EXPORT TTallix : public TComponent {
 public:
  explicit TTallix(TComponent* AOwner);
  ~TTallix() override;
  void Loaded() override;

  // Calculates Expression into Value. Expression is left without blanks and
  // thousands separators. After an error Value is 0. EOverflow (a number
  // beyond the Real range) and EDivByZero (a remainder by zero) are not
  // caught: they leave Calculate with Value 0 and OnError not called.
  // Throws std::logic_error ("TTallix::Calculate: this instance is already
  // calculating") when called while this instance calculates; the running
  // calculation goes on as if the call had not been made.
  void Calculate();

  // Asks the running Calculate to stop before its next step (where MaxWork
  // is checked, and after each turn of the message hook), or within a few
  // thousand characters of a step that runs over a long text: OnError
  // receives 8 "Calculation cancelled", Value is 0, and Expression holds
  // the text without blanks, as when MaxWork stops it (as it was, when the
  // blanks were still being removed). A lock-free atomic store, safe
  // from any thread, from a handler and from a signal handler. A request
  // made while nothing calculates is dropped when the next Calculate starts.
  void Cancel() noexcept { cancel_requested_.store(true, std::memory_order_relaxed); }

  // Reads the whole of S as a number into V (Code 0), as tallix::ParseOperand.
  void ParseOperand(std::string_view S, Real& V, int& Code) const;

  // The result of the last Calculate; 0 after an error that stopped it.
  Real Value() const { return Value_; }
  // The number and text of the last report; a successful call keeps them.
  int ErrorNumber() const { return ErrorNumber_; }
  const std::string& ErrorText() const { return ErrorText_; }
  // Whether the last Calculate failed.
  bool ErrorFlag() const { return ErrorFlag_; }

  // Published properties.
  std::string Expression;
  TTallixEventtype OnGetVariable;
  TTallixErrortype OnError;
  std::int32_t interval = 50;  // stored with the host's form; no effect

  // Bounds the work of one Calculate; 0 (the default) sets no bound. The
  // work counts, as the calculation goes, each name handed to OnGetVariable,
  // each error text handed to OnError and each text handed to OnStep by its
  // characters plus one, and one for each operation computed and each
  // parenthesised group reduced.
  // Before a step would take the count past MaxWork, Calculate stops there:
  // OnError receives 7 "Work limit exceeded", Value is 0, and Expression
  // holds the text without blanks. Counted this way the bound does not
  // depend on how the calculator stores its text, and it caps what a host
  // is shown, which for some texts grows with length times depth.
  std::uint64_t MaxWork = 0;

  // Optional observer of every rewrite; costs nothing while unset. Each
  // text it is handed counts toward MaxWork, and one that would take the
  // count past it is not handed: the calculation stops there (error 7).
  TTallixSteptype OnStep;

 private:
  friend class detail::TallixCore;

  static_assert(std::atomic<bool>::is_always_lock_free, "Cancel must be signal-safe");

  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_requested_{false};
  // A caller's flag that cancels as Cancel does (Options::cancel), or null.
  const std::atomic<bool>* cancel_source_ = nullptr;
  Real LookupValue_;
  Real Value_;
  std::int16_t ErrorNumber_ = 0;
  bool ErrorFlag_ = false;
  std::string ErrorText_;
  // The program of the last text calculated, while it stays the same.
  std::unique_ptr<detail::CompiledText> compiled_;
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_TALLIX_H_
