/*
 * Tests neighbouring units of the input, not of the output, so a written '*' never affects a later
 * test: '2(3)(4)' becomes '2*(3)*(4)'.
 */
#include "component/rules/implicit_multiplication.h"

namespace tallix::detail {

Text InsertImplicitMultiplication(TextView text) {
  Text out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (i + 1 < text.size() && ImpliesMultiplication(text[i], text[i + 1])) {
      out.push_back(U(kImpliedOperator));
    }
  }
  return out;
}

}  // namespace tallix::detail
