/*
 * Copies the text once, looking one unit ahead for each place where '*' is implied.
 */
#include "component/rules/implicit_multiplication.h"

#include "component/rules/stop_check.h"

namespace tallix::detail {

Text InsertImplicitMultiplication(TextView text) {
  Text out;
  // A first guess: '2(3)(4)' reserves 8 units and grows to 9.
  out.reserve(text.size() + text.size() / 4);
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (stop != nullptr) stop->Count();
    out.push_back(text[i]);
    if (i + 1 < text.size() && ImpliesMultiplication(text[i], text[i + 1])) {
      out.push_back(U(kImpliedOperator));
    }
  }
  return out;
}

}  // namespace tallix::detail
