/*
 * Applies one operator to two operands given as text and returns the result as text, with the
 * number itself in `value`. ApplyOperation sorts out the operands and reads them, ApplyOperator
 * computes and reports failures, and SplitOperation finds where an operation divides. Once an
 * error has stopped the calculation, both members do nothing.
 */
#include "component/arithmetic.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/operands.h"
#include "component/rules/precision.h"
#include "component/tallix_core.h"

namespace tallix::detail {

// The search starts at the second unit, so a leading sign stays with the left operand. Without an
// operator the whole text is the left part. The parts are views into `operation`, which must
// outlive them.
OperationParts SplitOperation(const MarkedText& operation) {
  const TextView marked(operation.Units());
  std::size_t p = 1;
  while (p < marked.size() && !IsOperatorUnit(marked[p])) ++p;
  if (p >= marked.size()) return {marked, Unit{}, {}};
  return {marked.substr(0, p), marked[p], marked.substr(p + 1)};
}

Text TallixCore::ApplyOperation(TextView left_text, Unit op, TextView right_text, Real& value) {
  value = Real{};
  if (StoppedByError()) return {};
  // Declared outside the branch because left_text and right_text may point into it until they are
  // read.
  MarkedText operation;
  // With nothing on its left the operator is a sign: '-' before "2*3" is joined to "-2*3" and
  // split again into "-2", '*' and "3".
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
  // `value` keeps its 0 on failure, whatever `result` holds by then.
  if (!ApplyOperator(left, op, right, result)) return {};
  value = result;
  return WriteValue(result, kValuePrecision);
}

// A failed status is reported here and gives false. EOverflow from a store and EDivByZero from
// Remainder pass through to the caller unreported.
bool TallixCore::ApplyOperator(Real left, Unit op, Real right, Real& result) {
  if (StoppedByError()) return false;
  CountWork(1);
  OpStatus status = OpStatus::kOk;
  switch (CodeOf(op)) {
    case CodeOf(Computes::kAdd):
      result = Add(left, right);
      break;
    case CodeOf(Computes::kSubtract):
      result = Subtract(left, right);
      break;
    case CodeOf(Computes::kMultiply):
      result = Multiply(left, right);
      break;
    case CodeOf(Computes::kEqual):
      result = Equal(left, right) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kLess):
      result = Less(left, right) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kGreater):
      // Greater is less with the operands exchanged.
      result = Less(right, left) ? RealOne() : Real{};
      break;
    case CodeOf(Computes::kDivide):
      if (right.IsZero()) {
        status = OpStatus::kDivideByZero;
      } else {
        result = Divide(left, right);
      }
      break;
    case CodeOf(Computes::kPower):
      status = Power(left, right, result);
      break;
    case CodeOf(Computes::kFactorial):
      status = Factorial(left, result);
      break;
    case CodeOf(Computes::kRemainder):
      result = Remainder(left, right);
      break;
    default:
      result = left;  // nothing to compute
      break;
  }

  switch (status) {
    case OpStatus::kOk:
      return true;
    case OpStatus::kDivideByZero:
      Report(ErrorKind::kDivideByZero);
      return false;
    case OpStatus::kOverflow:
      Report(ErrorKind::kOverflow);
      return false;
  }
  return false;
}

}  // namespace tallix::detail
