#include "component/formula_names.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "component/rules/exponent_signs.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/text.h"
#include "component/rules/trailing_point.h"
#include "tallix/exceptions.h"

namespace tallix::detail {
namespace {

// Whether an operand's text is a name: the rewriting asks for what does not
// read as a number. One beyond the Real range is a number, which overflows.
bool IsName(TextView operand) {
  try {
    return !ReadsAsNumber(operand);
  } catch (const EOverflow&) {
    return false;
  }
}

bool IsParenthesis(Unit u) { return u == '(' || u == ')'; }

// Whether `operand` is a mantissa (digits, one of them at least, and at most
// one '.') and an exponent letter: a sign after it that is no exponent sign
// yet can become one, once a run of signs folds ('1E+-5') or a value lands
// after it ('1E-A' with A = 2 is 0.01, with A = 2.5 the name "1E-2.5").
bool EndsInAnExponentLetter(TextView operand) {
  if (operand.size() < 2 || (operand.back() != 'E' && operand.back() != 'e')) return false;
  const TextView mantissa = operand.substr(0, operand.size() - 1);
  const auto digits = std::count_if(mantissa.begin(), mantissa.end(), IsDigitUnit);
  const auto points = std::count(mantissa.begin(), mantissa.end(), U('.'));
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == mantissa.size();
}

}  // namespace

RewritingNames NamesOfRewriting(std::string_view bytes) {
  RewritingNames out;
  const Text whole = WithoutTrailingPoint(ToText(bytes));
  if (whole.empty() || !IsName(whole)) return out;
  // Implicit products written out, as the rewriting writes them first: a
  // '(' then stands after an operator or another '(' unless a value runs
  // into what is before it, and a ')' before an operator or another ')'.
  const MarkedText marked(InsertImplicitMultiplication(whole));
  const TextView text(marked.Units());
  const bool balanced =
      std::count(text.begin(), text.end(), U('(')) == std::count(text.begin(), text.end(), U(')'));

  // What the last unit read leaves the next one: an operand to come (at the
  // start, after '(' or an operator), an operand or group just ended, or a
  // factorial.
  enum class After { kOperator, kOperand, kFactorial };
  After after = After::kOperator;
  std::size_t depth = 0;
  bool regular = true;
  bool after_exponent_letter = false;
  for (std::size_t i = 0; i < text.size();) {
    const Unit u = text[i];
    const bool after_letter = std::exchange(after_exponent_letter, false);
    if (u == '(') {
      regular = regular && after == After::kOperator;
      ++depth;
      after = After::kOperator;
      ++i;
    } else if (u == ')') {
      // An empty group or an operator before the ')' joins what follows.
      regular = regular && after != After::kOperator && depth != 0;
      if (depth != 0) --depth;
      after = After::kOperand;
      // A group's inside can stay as it is ('(1E)'), and meet the sign after it.
      after_exponent_letter = after_letter;
      ++i;
    } else if (IsOperatorUnit(u)) {
      if (IsPostfixOperator(u)) {
        regular = regular && after == After::kOperand;
        after = After::kFactorial;
      } else {
        // A sign may lead an operand, or run into one; any other operator
        // needs its left operand.
        regular = regular && (after != After::kOperator || IsTypedSign(u)) &&
                  !(IsTypedSign(u) && after_letter);
        after = After::kOperator;
      }
      ++i;
    } else {
      std::size_t end = i;
      while (end < text.size() && !IsOperatorUnit(text[end]) && !IsParenthesis(text[end])) ++end;
      // After a ')' the group's value runs into the operand; after a '!'
      // the operand stays in the factorial's text.
      regular = regular && after == After::kOperator;
      const TextView operand = text.substr(i, end - i);
      if (IsName(operand)) {
        std::string name = ToBytes(operand);
        if (std::find(out.names.begin(), out.names.end(), name) == out.names.end()) {
          out.names.push_back(std::move(name));
        }
      }
      after = After::kOperand;
      after_exponent_letter = EndsInAnExponentLetter(operand);
      i = end;
    }
  }
  // Texts whose parentheses do not pair are refused before any name is asked.
  out.complete = !balanced || (regular && after != After::kOperator && depth == 0);
  return out;
}

}  // namespace tallix::detail
