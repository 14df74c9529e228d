#include "component/rules/implicit_multiplication.h"
#include "component/rules/pending_operation.h"
#include "component/rules/precision.h"
#include "component/rules/signs.h"
#include "component/rules/trailing_point.h"
#include "component/tallix_core.h"

// Reducing an expression: the driver of the rewriting, from the text
// without blanks to the text of its value.
namespace tallix::detail {

// <expression> = <number> | implicit '*', <groups>, <normalised>, then a lone name or <flat>
Text TallixCore::ReduceExpression(Text S) {
  t_.ErrorFlag_ = false;
  const Text working = WithoutTrailingPoint(std::move(S));
  if (ReadsAsNumber(working)) return working;

  // The implicit '*' only inserts: the text changed when it grew.
  Text starred = InsertImplicitMultiplication(working);
  if (starred.size() != working.size()) Step(starred);
  Text reduced = ReduceParentheses(std::move(starred));
  if (t_.OnStep) {
    Text normalised = NormaliseOperators(reduced);
    if (normalised != reduced) Step(normalised);
    reduced = std::move(normalised);
  } else {
    // No copy to compare with: a long text's would take a second or so,
    // with no stop check inside.
    reduced = NormaliseOperators(std::move(reduced));
  }

  if (!HasPendingOperation(reduced) && !reduced.empty() && !ReadsAsNumber(reduced)) {
    const LeadingSigns signs = ReadLeadingSigns(reduced);
    const std::optional<Real> value =
        AskLoneName(ToBytes(TextView(reduced).substr(signs.length)), signs.negative);
    return value ? ToText(FormatNumber(*value, kValuePrecision, '.')) : Text{};
  }
  if (t_.ErrorFlag_) return {};
  return ReduceFlat(reduced);
}

}  // namespace tallix::detail
