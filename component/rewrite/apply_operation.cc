#include "component/rules/arithmetic.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/operands.h"
#include "component/rules/precision.h"
#include "component/tallix_core.h"

// Applying one operation: the text of an operation split at its operator,
// its operands read or asked of the host, and the value written as text.
namespace tallix::detail {

OperationParts SplitOperation(const MarkedText& operation) {
  const TextView marked(operation.Units());
  std::size_t p = 1;
  while (p < marked.size() && !IsOperatorUnit(marked[p])) ++p;
  if (p >= marked.size()) return {marked, Unit{}, {}};
  return {marked.substr(0, p), marked[p], marked.substr(p + 1)};
}

// <operation> = operand op operand, read, computed, written back as a value
Text TallixCore::ApplyOperation(TextView left_text, Unit op, TextView right_text, Real& value) {
  value = Real{};
  if (StoppedByError()) return {};
  MarkedText operation;
  if (left_text.empty() && op != Unit{}) {
    Text units(1, op);
    units.append(right_text);
    operation = MarkedText(std::move(units));
    const OperationParts parts = SplitOperation(operation);
    left_text = parts.left;
    op = parts.op;
    right_text = parts.right;
  }
  // An operand that does not read as a number counts as 0.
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
  return WriteValue(result, kValuePrecision);
}

// <computed> = one operation's value, counted as one step of work
bool TallixCore::ApplyOperator(Real left, Unit op, Real right, Real& result) {
  if (StoppedByError()) return false;
  CountWork(kStepWork);
  const OpStatus status = Compute(left, CodeOf(op), right, result);
  if (status == OpStatus::kOk) return true;
  ReportOperationFailure(status);
  return false;
}

// <failed> = error 1 (the flag set first) or error 5
void TallixCore::ReportOperationFailure(OpStatus status) { Report(OperationError(status)); }

}  // namespace tallix::detail
