#include "component/operators.h"
#include "component/tallix_core.h"

namespace tallix::detail {
namespace {

bool HasInvalidPair(TextView text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const Unit a = text[i];
    const Unit b = text[i + 1];
    if ((a == '*' || a == '^' || a == '/') && b == ')') return true;
    if (a == '(' && (b == '*' || b == '^' || b == '/' || b == '!' || b == ')')) return true;
  }
  return false;
}

}  // namespace

Text TallixCore::NormaliseOperators(Text S) {
  const Text& input = S;
  if (ReadsAsNumber(input)) return S;
  const bool invalid_pair = HasInvalidPair(input);
  // A text holding a '!' never reads as a number, so only a prefix before
  // the first '!' can be a factorial's operand.
  const std::size_t first_bang = input.find(u'!');

  Text out;
  out.reserve(input.size() + input.size() / 4);
  std::size_t i = 0;
  while (i < input.size()) {
    const Unit here = input[i];
    if (i + 1 == input.size()) {
      out.push_back(here);
      ++i;
      continue;
    }
    const Unit next = input[i + 1];
    if ((here == ')' && IsDigitUnit(next)) || (IsDigitUnit(here) && next == '(') ||
        (here == ')' && next == '(')) {
      // The implicit "*"; rule order puts the sign folds between these, but
      // their conditions never overlap.
      out.push_back(here);
      out.push_back('*');
      ++i;
      continue;
    }
    if (IsTypedSign(here) && IsTypedSign(next)) {
      out.push_back((here == next) ? '+' : '-');
      i += 2;
      continue;
    }
    if (invalid_pair) {
      ReportError(kErrorInvalidExpression, "Invalid Expression");
      MarkStopped();
      return {};
    }
    if (IsOperatorUnit(here) && IsOperatorUnit(next)) {
      if (here == '!') {
        // A factorial of a number is computed at once and replaces all the
        // output so far; any other is left to the flat reduction.
        const TextView before = TextView(input).substr(0, i);
        const bool is_number = first_bang == i && ReadsAsNumber(before);
        if (is_number) {
          Text operation(before);
          operation.push_back('!');
          out = CombineLeadingSigns(ApplyOperation(operation));
        } else {
          out.push_back('!');
        }
        ++i;
        continue;
      }
      if (IsTypedSign(next)) {
        out.push_back(here);
        ++i;
        continue;
      }
      ReportError(kErrorMissingOperator, "Missing Operator");
      MarkStopped();
      return {};
    }
    out.push_back(here);
    ++i;
  }
  return out;
}

}  // namespace tallix::detail
