#include "component/arithmetic.h"
#include "component/operators.h"
#include "component/tallix_core.h"

namespace tallix::detail {

Text TallixCore::ApplyOperation(TextView S) {
  Real value;
  return ApplyOperation(S, value);
}

Text TallixCore::ApplyOperation(TextView S, Real& value) {
  value = Real{};
  if (t_.ErrorFlag_) {
    t_.Value_ = Real{};
    return {};
  }
  // The operator is the first one from the second unit on; exponent signs
  // belong to their numbers.
  Text marked(S);
  MarkExponentSigns(marked);
  std::size_t p = 1;
  while (p < marked.size() && !IsOperatorUnit(marked[p])) ++p;
  const TextView whole(marked);
  const TextView left_text = whole.substr(0, p);
  const TextView right_text = p < marked.size() ? whole.substr(p + 1) : TextView();
  const Unit op = p < marked.size() ? marked[p] : Unit{0};

  Real left;
  Real right;
  int code = 0;
  ReadOperand(left_text, left, code);
  if (code != 0) left = Real{};
  ReadOperand(right_text, right, code);
  if (code != 0) right = Real{};

  Real result;
  if (!ApplyOperator(left, op, right, result)) return {};
  value = result;
  return WriteValue(result, 20);
}

bool TallixCore::ApplyOperator(Real left, Unit op, Real right, Real& result) {
  if (t_.ErrorFlag_) {
    t_.Value_ = Real{};
    return false;
  }
  CountWork(1);
  const OpStatus status = Compute(left, op, right, result);
  if (status == OpStatus::kOk) return true;
  ReportOperationFailure(status);
  return false;
}

void TallixCore::ReportOperationFailure(OpStatus status) {
  if (status == OpStatus::kDivideByZero) {
    // Here the flag and Value are written before the handler runs.
    t_.ErrorNumber_ = kErrorDivideByZero;
    t_.ErrorText_ = "Divide by Zero";
    t_.ErrorFlag_ = true;
    t_.Value_ = Real{};
    CountWork(t_.ErrorText_.size() + 1);
    if (t_.OnError) t_.OnError(t_.ErrorNumber_, t_.ErrorText_);
  } else {
    ReportError(kErrorOverflow, "Overflow");
    t_.ErrorFlag_ = true;
  }
}

}  // namespace tallix::detail
