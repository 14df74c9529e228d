#ifndef TALLIX_COMPONENT_RULES_PENDING_OPERATION_H_
#define TALLIX_COMPONENT_RULES_PENDING_OPERATION_H_

#include <cstddef>

#include "component/rules/operator_table.h"
#include "component/rules/text.h"

namespace tallix::detail {

// Whether a text still holds an operation to perform: the one rule behind
// HasPendingOperation, whatever holds the text. `view` answers, of the text
// with its exponent signs marked:
//   bool Empty()                 no unit at all
//   bool ReadsAsNumber()         as ReadsAsNumber (may throw EOverflow)
//   Unit First(), Second(), Last()   Second() is 0 for a text of one unit
//   std::size_t Count(char op)   the units that are the operator `op`
//   Unit AfterFirstBang()        the unit after the first postfix operator,
//                                0 at the end
template <typename View>
bool HasPendingOperationIn(View& view) {
  if (view.Empty() || view.ReadsAsNumber()) return false;
  const Unit first = view.First();
  const Unit second = view.Second();
  const Unit last = view.Last();
  const bool signed_text = IsTypedSign(first);
  // Each binary operator counts at its first occurrence after a leading
  // sign: without the sign anywhere but in the last unit, with it anywhere
  // but right after it.
  for (const OperatorInfo& info : kOperators) {
    const auto op = static_cast<Unit>(static_cast<unsigned char>(info.symbol));
    if (!IsBinaryOperator(op)) continue;
    std::size_t count = view.Count(info.symbol);
    if (signed_text && first == op) --count;
    if (count == 0) continue;
    if (signed_text ? second != op : count > (last == op ? 1u : 0u)) return true;
  }
  // A factorial counts in the last unit, or before another operator.
  const std::size_t bangs = view.Count(kPostfixOperator);
  if (bangs == 0) return false;
  if (bangs == 1 && IsPostfixOperator(last)) return true;
  const Unit after = view.AfterFirstBang();
  return IsOperatorUnit(after) && !IsPostfixOperator(after);
}

// Returns whether T still holds an operation to perform. Throws EOverflow when
// T is a number beyond the Real range.
bool HasPendingOperation(TextView T);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_PENDING_OPERATION_H_
