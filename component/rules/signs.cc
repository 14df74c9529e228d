/*
 * Reads or folds the signs in front of a value, where a typed '-' and a kOwnMinus can stand
 * together and cancel out.
 */
#include "component/rules/signs.h"

namespace tallix::detail {

LeadingSigns ReadLeadingSigns(TextView text, SignsEnd end) {
  // A sign that ends the text is taken only by an operand.
  const std::size_t after = end == SignsEnd::kAnywhere ? 0 : 1;
  LeadingSigns signs;
  if (text.size() > after && IsTypedSign(text[0])) {
    signs.negative = text[0] == '-';
    signs.length = 1;
  }
  // After a typed '-', kOwnMinus turns the result back to positive and length becomes 2.
  if (text.size() > signs.length + after && text[signs.length] == kOwnMinus) {
    signs.negative = !signs.negative;
    signs.has_own = true;
    ++signs.length;
  }
  return signs;
}

Text CombineLeadingSigns(Text value) {
  std::size_t signs = 0;
  while (signs < value.size() && IsLeadingSign(value[signs])) ++signs;
  // A text of signs alone stays unchanged; testing that first means value[signs] is a unit of the
  // text.
  if (signs == 0 || signs == value.size() || !CanCarrySigns(value[signs])) return value;
  const bool negative = SignsNegative(TextView(value).substr(0, signs));
  value.erase(0, signs);
  if (negative) value.insert(value.begin(), kOwnMinus);
  return value;
}

}  // namespace tallix::detail
