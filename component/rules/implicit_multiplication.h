#ifndef TALLIX_COMPONENT_RULES_IMPLICIT_MULTIPLICATION_H_
#define TALLIX_COMPONENT_RULES_IMPLICIT_MULTIPLICATION_H_

#include "component/rules/operator_table.h"
#include "component/rules/text.h"

// A number next to a parenthesis multiplies it: '2(3)', '(2)3', '(2)(3)'.
namespace tallix::detail {

// The operator that stands between the two, unwritten.
inline constexpr char kImpliedOperator = '*';
static_assert(IsBinaryOperator(kImpliedOperator));

// Returns whether the implied operator stands between `here` and `next`: a
// ')' before a '(' or a digit, a digit before a '('. A letter, a '.' or a
// '!' before '(' implies none, and neither does a letter after ')'.
constexpr bool ImpliesMultiplication(auto here_unit, auto next_unit) {
  const unsigned here = CodeOf(here_unit);
  const unsigned next = CodeOf(next_unit);
  const auto digit = [](unsigned u) { return u >= '0' && u <= '9'; };
  return (here == ')' && (next == '(' || digit(next))) || (digit(here) && next == '(');
}

// Returns the text with the implied operator written wherever it stands.
Text InsertImplicitMultiplication(TextView text);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_IMPLICIT_MULTIPLICATION_H_
