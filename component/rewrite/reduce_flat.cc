#include "component/rewrite/flat_text.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/flat_order.h"
#include "component/rules/level_scan.h"
#include "component/rules/operands.h"
#include "component/rules/pending_operation.h"
#include "component/rules/precision.h"
#include "component/tallix_core.h"

// The flat reduction: the operations of a text without groups, level by
// level, leftmost first, each replaced by the text of its value.
namespace tallix::detail {
namespace {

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

// <operand> = number | name (after its signs) asked of the host
bool TallixCore::ResolveOperand(Text& operand, bool is_right) {
  if (operand.empty() || ReadsAsNumber(operand)) return true;
  const LeadingSigns signs = ReadLeadingSigns(operand, SignsEnd::kAnywhere);
  const TextView name = TextView(operand).substr(signs.length);
  if (is_right && name.empty()) {
    Stop();  // a lone sign: the reduction stops unreported
    return false;
  }
  if (!AskVariable(name)) {
    ReportUnrecognizedVariable(ToBytes(name));
    return false;
  }
  const Real value = signs.negative ? Negate(t_.LookupValue_) : t_.LookupValue_;
  operand = ToText(FormatNumber(value, kVariablePrecision, '.'));
  return true;
}

// <flat> = the leftmost operation of the highest level present, again, until none is left
Text TallixCore::ReduceFlat(Text& S) {
  if (!HasPendingOperation(S)) return S;
  Real last;
  const MarkedText marked(S);
  // StartingLevel, block by block for the stop check.
  LevelSet levels;
  ForEachBlock(TextView(marked.Units()), [&](TextView block) {
    for (const Unit u : block) levels.Add(u);
  });
  const int starting_level = levels.Starting();
  FlatText text(marked);

  // The flat reduction's order (rules/flat_order.h) over the text, each
  // operation written back into it as the text of its value.
  struct Walk {
    TallixCore& core;
    FlatText& text;
    Real& last;
    int starting_level;
    StopCheck* stop_check;

    int StartingLevel() const { return starting_level; }
    // A value written back can bring in a sign: every level is scanned.
    static bool MayHold(int) { return true; }
    void BeginLevel() { text.Rewind(); }
    bool NextOperator(int level) {
      // The pending-operation test stands before every unit of the scan; it
      // can only change when the text does.
      if (!text.HasPendingOperation()) return false;
      while (!text.AtEnd()) {
        const std::size_t i = text.Cursor();
        if (IsOperatorOfLevel(text.At(i), i >= 1 ? text.At(i - 1) : Unit{0}, i, level)) break;
        if (stop_check != nullptr) stop_check->Count();
        text.Advance();
      }
      return !text.AtEnd();
    }

    // The operation around the operator under the cursor.
    bool Operate() {
      const std::size_t p = text.Cursor();
      const Unit op = text.At(p);
      const OperationSpan<std::size_t> around = DelimitOperation(FlatView{text}, p);
      const std::size_t start = around.start;
      const std::size_t end = around.end == FlatView::kNone ? text.Size() : around.end;

      const Text& before = text.Before();
      Text left(TextView(before).substr(start, p - start));
      Text right;
      for (std::size_t k = p + 1; k < end; ++k) right.push_back(text.At(k));
      // The operation's span as the text shows it, for finding it again.
      Text units = left;
      units.push_back(op);
      units.append(right);
      const Text span = MarkedText::AlreadyMarked(std::move(units)).Unmarked();

      if (!ResolveOperands(
              op, [&] { return core.ResolveOperand(left, false); },
              [&] { return core.ResolveOperand(right, true); })) {
        return false;
      }
      // An operation without a right operand takes the last value computed.
      if (!IsPostfixOperator(op) && right.empty()) {
        right = ToText(FormatNumber(last, kVariablePrecision, '.'));
      }
      Real value;
      const Text result =
          core.ApplyOperation(left, op, IsPostfixOperator(op) ? TextView() : right, value);
      if (core.t_.ErrorFlag_) {
        core.t_.Value_ = Real{};
        return false;
      }

      if (start < p || !text.MayHoldBeforeCursor(span)) {
        // The first occurrence of the span is the span itself: an earlier
        // one would start with an earlier operator of the level, or, without
        // a left operand, at a place before the cursor that shows the span.
        text.Replace(start, end - p, result);
      } else {
        text = FlatText(MarkedText(ReplaceFirst(text.Marked().Unmarked(), result, span)));
      }
      last = value;
      // Inside a group, the text that is down to its value shows when the
      // group is replaced.
      if (core.t_.OnStep && !(core.step_inside_group_ && !text.HasPendingOperation())) {
        core.Step(text.Marked().Unmarked());
      }
      return true;
    }
  } walk{*this, text, last, starting_level, ThreadStopCheck()};
  if (!WalkFlatOrder(walk)) {
    S = text.Marked().Unmarked();
    return {};
  }
  ProcessMessagesTurn();
  S = text.Marked().Unmarked();
  return WriteValue(last, kValuePrecision);
}

}  // namespace tallix::detail
