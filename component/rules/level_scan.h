#ifndef TALLIX_COMPONENT_RULES_LEVEL_SCAN_H_
#define TALLIX_COMPONENT_RULES_LEVEL_SCAN_H_

#include <cstddef>

#include "component/rules/operator_table.h"
#include "component/rules/signs.h"
#include "component/rules/text.h"

// The level scan of the flat reduction and the delimiting of the operation
// it finds: the rules, written once for every representation of the text.
namespace tallix::detail {

// Whether the scan of `level` stops at `u`, the unit at `index` (with its
// exponent signs marked) after `before`: the first unit never holds an
// operator, a sign there belongs to the first number.
constexpr bool IsOperatorOfLevel(Unit u, Unit before, std::size_t index, int level) {
  return index >= 1 && OperatorLevel(u) == level &&
         !(level == kSignLevel && IsComparisonSign(u, before, index));
}

template <typename Pos>
struct OperationSpan {
  Pos start;  // the first unit of the left operand
  Pos end;    // the unit after the right operand, or kNone at the end
};

// The unit before (after) `q` on the way to an operator. A view that can
// pass over a run of digits at once, which no operator search stops at,
// says so with PrevPastDigits (NextPastDigits).
template <typename View, typename Pos>
Pos PrevTowardOperator(const View& view, Pos q) {
  if constexpr (requires { view.PrevPastDigits(q); }) {
    return view.PrevPastDigits(q);
  } else {
    return view.Prev(q);
  }
}
template <typename View, typename Pos>
Pos NextTowardOperator(const View& view, Pos q) {
  if constexpr (requires { view.NextPastDigits(q); }) {
    return view.NextPastDigits(q);
  } else {
    return view.Next(q);
  }
}

// Where the left operand of the operator at `p` starts: back to the previous
// operator (the first unit is never one), a sign after a comparison going
// with it when the operator is '+' or '-'. `View` answers, for the positions
// of its units (View::kNone past either end): Unit At(Pos), Pos Next(Pos),
// Pos Prev(Pos), Pos First(), and std::size_t IndexOf(Pos), the unit's index
// in the text (any value of kFurtherIn or more may stand for "further in").
template <typename View, typename Pos>
Pos OperationStart(const View& view, Pos p) {
  const Unit op = view.At(p);
  Pos start = view.First();
  for (Pos q = PrevTowardOperator(view, p); q != View::kNone && view.IndexOf(q) >= 1;
       q = PrevTowardOperator(view, q)) {
    if (IsOperatorUnit(view.At(q))) {
      start = view.Next(q);
      break;
    }
  }
  if (view.IndexOf(start) >= 1 && IsTypedSign(op)) {
    const Pos sign = view.Prev(start);
    if (view.IndexOf(sign) >= kFurtherIn &&
        IsComparisonSign(view.At(sign), view.At(view.Prev(sign)), view.IndexOf(sign))) {
      start = sign;
    }
  }
  return start;
}

// Where the right operand of the operator at `p` ends (the unit after it, or
// kNone at the end): up to the next operator, taking the unit after the
// operator whatever it is, and none after a postfix operator that an
// operator follows.
template <typename View, typename Pos>
Pos OperationEnd(const View& view, Pos p) {
  const Unit op = view.At(p);
  Pos end = view.Next(p);
  const bool bang_before_operator =
      IsPostfixOperator(op) && end != View::kNone && IsOperatorUnit(view.At(end));
  if (end != View::kNone && !bang_before_operator) {
    end = NextTowardOperator(view, end);
    while (end != View::kNone && !IsOperatorUnit(view.At(end))) end = NextTowardOperator(view, end);
  }
  return end;
}

// Both ends of the operation around the operator at `p`.
template <typename View, typename Pos>
OperationSpan<Pos> DelimitOperation(const View& view, Pos p) {
  return {OperationStart(view, p), OperationEnd(view, p)};
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_LEVEL_SCAN_H_
