/*
 * Turns an expression text into the text of its value: implicit stars are written first, then
 * groups are reduced and operators normalised, and the flat reduction or a lone-name query
 * finishes.
 */
#include "component/operators.h"
#include "component/tallix_core.h"

namespace tallix::detail {
// Puts "*" between ")(", ")digit" and "digit(".
Text InsertImplicitMultiplication(TextView text) {
  Text out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (i + 1 == text.size()) break;
    const Unit here = text[i];
    const Unit next = text[i + 1];
    // Only the two neighbouring characters count, so "2(3)(4)" becomes "2*(3)*(4)" and "x1(2)"
    // becomes "x1*(2)".
    if ((here == ')' && (next == '(' || IsDigitUnit(next))) || (IsDigitUnit(here) && next == '(')) {
      out.push_back('*');
    }
  }
  return out;
}

Text TallixCore::ReduceExpression(Text S) {
  Text working = std::move(S);
  // Left set by an earlier call, the flag would empty this result at the check before the flat
  // reduction.
  t_.ErrorFlag_ = false;
  if (!working.empty() && working.back() == '.') working.pop_back();
  if (ReadsAsNumber(working)) return working;

  const Text starred = InsertImplicitMultiplication(working);
  if (starred != working) Step(starred);
  Text reduced = ReduceParentheses(starred);
  const Text normalised = NormaliseOperators(reduced);
  if (normalised != reduced) Step(normalised);
  reduced = normalised;

  if (!HasPendingOperation(reduced) && !reduced.empty() && !ReadsAsNumber(reduced)) {
    const LeadingSigns signs = ReadLeadingSigns(reduced);
    // The name is asked without its signs, which go as a flag; no value gives empty text.
    const std::optional<Real> value =
        AskLoneName(ToBytes(TextView(reduced).substr(signs.length)), signs.negative);
    return value ? ToText(FormatNumber(*value, 20, '.')) : Text{};
  }
  if (t_.ErrorFlag_) return {};
  return ReduceFlat(reduced);
}

}  // namespace tallix::detail
