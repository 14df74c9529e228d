#include "component/rules/exponent_signs.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/operands.h"
#include "component/rules/operator_table.h"
#include "component/rules/signs.h"
#include "component/tallix_core.h"

// Normalising the operators of a text whose groups are gone: sign pairs
// folded, misplaced operators refused, a factorial before an operator
// computed.
namespace tallix::detail {
namespace {

bool HasInvalidPair(TextView text) {
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (stop != nullptr) stop->Count();
    if (IsInvalidPair(text[i], text[i + 1])) return true;
  }
  return false;
}

}  // namespace

// <normalised> = sign pairs folded, an invalid pair refused, a factorial computed
Text TallixCore::NormaliseOperators(Text S) {
  const Text& input = S;
  if (ReadsAsNumber(input)) return S;
  const bool invalid_pair = HasInvalidPair(input);
  // A text holding a postfix operator never reads as a number, so only a
  // prefix before the first one can be its operand.
  const std::size_t first_postfix = input.find(static_cast<Unit>(kPostfixOperator));

  Text out;
  out.reserve(input.size() + input.size() / 4);
  std::size_t i = 0;
  StopCheck* const stop = ThreadStopCheck();
  while (i < input.size()) {
    if (stop != nullptr) stop->Count();
    const Unit here = input[i];
    if (i + 1 == input.size()) {
      out.push_back(here);
      ++i;
      continue;
    }
    const Unit next = input[i + 1];
    if (ImpliesMultiplication(here, next)) {
      // Rule order puts the sign folds between the implied operator's
      // cases, but their conditions never overlap.
      out.push_back(here);
      out.push_back(U(kImpliedOperator));
      ++i;
      continue;
    }
    if (IsTypedSign(here) && IsTypedSign(next)) {
      out.push_back(U(FoldSignPair(here, next)));
      i += 2;
      continue;
    }
    if (invalid_pair) {
      Report(ErrorKind::kInvalidPair);
      return {};
    }
    if (IsOperatorUnit(here) && IsOperatorUnit(next)) {
      if (IsPostfixOperator(here)) {
        // A factorial of a number is computed at once and replaces all the
        // output so far; any other is left to the flat reduction. The text
        // through the '!' is one operation, split at its first operator: a
        // number whose exponent sign follows no mantissa digit ('.E+3')
        // splits there ('.E' plus '3!'), not at the '!'.
        const TextView before = TextView(input).substr(0, i);
        if (first_postfix == i && ReadsAsNumber(before)) {
          const MarkedText operation(Text(TextView(input).substr(0, i + 1)));
          const OperationParts parts = SplitOperation(operation);
          Real ignored;
          out = CombineLeadingSigns(ApplyOperation(parts.left, parts.op, parts.right, ignored));
        } else {
          out.push_back(here);
        }
        ++i;
        continue;
      }
      if (IsTypedSign(next)) {
        out.push_back(here);
        ++i;
        continue;
      }
      Report(ErrorKind::kMissingOperator);
      return {};
    }
    out.push_back(here);
    ++i;
  }
  return out;
}

}  // namespace tallix::detail
