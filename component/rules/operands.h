#ifndef TALLIX_COMPONENT_RULES_OPERANDS_H_
#define TALLIX_COMPONENT_RULES_OPERANDS_H_

#include "component/rules/exponent_signs.h"
#include "component/rules/operator_table.h"
#include "component/rules/text.h"

// How an operation takes its operands, and what the first operation of a
// group does once an error has stopped the calculation.
namespace tallix::detail {

// Resolves the operands of the operation of `op`: the left one first, and
// the right one only once the left one is resolved and when the operator
// has a right operand. Returns false when a resolution stops the
// calculation. `left` and `right` are callables returning bool.
//
// After an error, a group's reduction still finds its first operation and
// resolves its operands this way (FirstOperationAfterError).
template <typename Left, typename Right>
bool ResolveOperands(Unit op, Left&& left, Right&& right) {
  return left() && (IsPostfixOperator(op) || right());
}

// The first operation of a group once an error has stopped the calculation,
// on every path: its operands are resolved as above, then it computes
// nothing; `stopped()` runs when both were resolved (the rewriting clears
// Value there, TallixCore::StoppedByError).
template <typename Left, typename Right, typename Stopped>
void FirstOperationAfterError(Unit op, Left&& left, Right&& right, Stopped&& stopped) {
  if (ResolveOperands(op, left, right)) stopped();
}

// An operation written as one text: the operator is the first one from its
// second unit on (an exponent sign belongs to its number), the operands are
// what stands before and after it; without an operator the whole text is
// the left operand and `op` is 0.
struct OperationParts {
  TextView left;
  Unit op{};
  TextView right;
};

// Returns the parts of the operation text `operation`; they point into it. A
// caller that knows its operator and left operand needs this only
// when the left operand is empty: the operator is then the text's first
// unit, where the split does not look ('!' alone computes nothing).
OperationParts SplitOperation(const MarkedText& operation);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_OPERANDS_H_
