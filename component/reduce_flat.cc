#include "component/flat_text.h"
#include "component/level_scan.h"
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

// The flat text as the delimiting of an operation reads it.
struct FlatView {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const FlatText& text;
  Unit At(std::size_t i) const { return text.At(i); }
  std::size_t Next(std::size_t i) const { return i + 1 < text.Size() ? i + 1 : kNone; }
  std::size_t Prev(std::size_t i) const { return i == 0 ? kNone : i - 1; }
  std::size_t First() const { return 0; }
  std::size_t IndexOf(std::size_t i) const { return i; }
};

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
        if (IsOperatorOfLevel(text.At(i), i >= 1 ? text.At(i - 1) : Unit{0}, i, level)) break;
        text.Advance();
      }
      if (text.AtEnd()) break;

      // The operation around the operator under the cursor.
      const std::size_t p = text.Cursor();
      const Unit op = text.At(p);
      const OperationSpan<std::size_t> around = DelimitOperation(FlatView{text}, p);
      const std::size_t start = around.start;
      const std::size_t end = around.end == FlatView::kNone ? text.Size() : around.end;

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
  ProcessMessagesTurn();
  S = Unmarked(text.Marked());
  return WriteValue(last, 20);
}

}  // namespace tallix::detail
