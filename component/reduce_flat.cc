#include "component/flat_text.h"
#include "component/operators.h"
#include "component/tallix_core.h"

namespace tallix::detail {
namespace {

// The exponent marks shown as the signs they are; the own sign stays a mark.
Text Unmarked(TextView marked) {
  Text text(marked);
  for (Unit& u : text) {
    if (u == kExpPlus || u == kExpMinus) u = RawChar(u);
  }
  return text;
}

int StartingLevel(TextView marked) {
  int level = 1;
  for (const Unit u : marked) {
    if (IsOperatorUnit(u)) level = std::max(level, OperatorPrecedence(u));
  }
  return level;
}

// A '+' or '-' right after a comparison that is not the first unit: the sign
// of the comparison's right operand.
bool IsComparisonSign(const FlatText& text, std::size_t index) {
  return index >= 2 && IsTypedSign(text.At(index)) && IsComparisonUnit(text.At(index - 1));
}

}  // namespace

bool TallixCore::ResolveOperand(Text& operand, bool is_right) {
  if (operand.empty() || ReadsAsNumber(operand)) return true;
  std::size_t signs = IsTypedSign(operand[0]) ? 1 : 0;
  bool negative = signs == 1 && operand[0] == '-';
  if (signs < operand.size() && operand[signs] == kOwnMinus) {
    negative = !negative;
    ++signs;
  }
  const TextView name = TextView(operand).substr(signs);
  if (is_right && name.empty()) {
    MarkStopped();  // a lone sign: the reduction stops unreported
    return false;
  }
  if (!AskVariable(name)) {
    ReportUnrecognizedVariable(name);
    return false;
  }
  const Real value = negative ? Negate(t_.LookupValue_) : t_.LookupValue_;
  operand = ToText(FormatNumber(value, 15, '.'));
  return true;
}

Text TallixCore::ReduceFlat(Text& S) {
  if (!HasPendingOperation(S)) return S;
  Real last;
  Text marked = S;
  MarkExponentSigns(marked);
  const int starting_level = StartingLevel(marked);
  FlatText text(marked);

  const auto stop = [&]() -> Text {
    S = Unmarked(text.Marked());
    return {};
  };

  for (int level = starting_level; level >= 1; --level) {
    text.Rewind();
    // The pending-operation test stands before every unit of the scan; it
    // can only change when the text does.
    while (text.HasPendingOperation()) {
      while (!text.AtEnd()) {
        const std::size_t i = text.Cursor();
        const Unit u = text.At(i);
        if (i >= 1 && IsOperatorUnit(u) && OperatorPrecedence(u) == level &&
            !(level == 2 && IsComparisonSign(text, i))) {
          break;
        }
        text.Advance();
      }
      if (text.AtEnd()) break;

      // The operation around the operator under the cursor.
      const std::size_t p = text.Cursor();
      const Unit op = text.At(p);
      std::size_t start = 0;
      for (std::size_t q = p - 1; q >= 1; --q) {
        if (IsOperatorUnit(text.At(q))) {
          start = q + 1;
          break;
        }
      }
      // A sign after a comparison goes with the left operand of '+' or '-'.
      if (start >= 1 && IsTypedSign(op) && IsComparisonSign(text, start - 1)) --start;
      std::size_t end = p + 1;  // one past the right operand
      const bool bang_before_operator =
          op == '!' && p + 1 < text.Size() && IsOperatorUnit(text.At(p + 1));
      if (p + 1 < text.Size() && !bang_before_operator) {
        end = p + 2;
        while (end < text.Size() && !IsOperatorUnit(text.At(end))) ++end;
      }

      const Text& before = text.Before();
      Text left(TextView(before).substr(start, p - start));
      Text right;
      for (std::size_t k = p + 1; k < end; ++k) right.push_back(text.At(k));
      Text span = left;
      span.push_back(op);
      span.append(right);

      // Operands: a left one is resolved before the right one is read.
      if (!ResolveOperand(left, false)) return stop();
      if (op != '!' && !ResolveOperand(right, true)) return stop();

      Text operation = left;
      operation.push_back(op);
      if (op != '!') {
        if (right.empty()) {
          operation.append(ToText(FormatNumber(last, 15, '.')));
        } else {
          operation.append(right);
        }
      }
      Real value;
      const Text result = ApplyOperation(operation, value);
      if (t_.ErrorFlag_) {
        t_.Value_ = Real{};
        return stop();
      }

      if (start < p || !text.MayHoldBeforeCursor(Unmarked(span))) {
        // The first occurrence of the span is the span itself: an earlier
        // one would start with an earlier operator of the level, or, without
        // a left operand, at a place before the cursor that shows the span.
        text.Replace(start, end - p, result);
      } else {
        const Text whole = ReplaceFirst(Unmarked(text.Marked()), result, Unmarked(span));
        Text remarked = whole;
        MarkExponentSigns(remarked);
        text = FlatText(remarked);
      }
      last = value;
      // Inside a group, the text that is down to its value shows when the
      // group is replaced.
      if (t_.OnStep && !(step_inside_group_ && !text.HasPendingOperation())) {
        Step(Unmarked(text.Marked()));
      }
    }
  }
  ProcessMessages();
  S = Unmarked(text.Marked());
  return WriteValue(last, 20);
}

}  // namespace tallix::detail
