#include "component/frozen_text.h"
#include "component/tallix_core.h"

namespace tallix::detail {

void TallixCore::FoldSigns(Text& S) { S = FoldSignRuns(S); }

Text TallixCore::ReduceParentheses(Text S) {
  Text working = std::move(S);
  const Text before_fold = working;
  FoldSigns(working);
  if (working != before_fold) Step(working);
  if (working.find_first_of(u"()") == Text::npos) return working;

  // One pass with a stack of open groups: each ')' closes the innermost open
  // group, which is the group the first ')' of the text closes once every
  // earlier group has been replaced by its value.
  Text out;
  out.reserve(working.size());
  std::vector<std::size_t> open;
  std::size_t i = 0;
  bool kept = false;
  for (; i < working.size() && !kept; ++i) {
    const Unit u = working[i];
    if (u == '(') {
      open.push_back(out.size());
      out.push_back(u);
      continue;
    }
    if (u != ')' || open.empty()) {
      out.push_back(u);
      continue;
    }
    CountWork(1);
    const std::size_t start = open.back();
    open.pop_back();
    Text value;
    if (start + 1 == out.size()) {
      value = u"0";
    } else {
      Text inside = out.substr(start + 1);
      if (t_.OnStep) {
        step_prefix_ = TextView(out).substr(0, start + 1);
        step_suffix_ = TextView(working).substr(i);
        step_inside_group_ = true;
      }
      Text copy = inside;
      value = ReduceFlat(copy);
      step_inside_group_ = false;
      if (t_.ErrorFlag_) value = std::move(inside);
      // A group that failed, or had nothing to calculate, stays in the text
      // for every group around it to see again.
      kept = !t_.OnStep && (t_.ErrorFlag_ || (value == inside && !ReadsAsNumber(value)));
    }
    out.resize(start);
    out.append(CombineLeadingSigns(std::move(value)));
    if (t_.OnStep) {
      Text whole = out;
      whole.append(TextView(working).substr(i + 1));
      Step(whole);
    }
  }
  if (i == working.size()) return out;
  return ReduceGroupsAroundKeptText(out, open, TextView(working).substr(i));
}

bool TallixCore::ResolveKeptOperand(const FrozenText& text, FrozenText::Span span, bool is_right) {
  // A number is read without copying it out: every group around a failed
  // one reads the same operand again.
  if (text.ReadsAsNumber(span)) return true;
  Text operand = text.UnitsIn(span);
  return ResolveOperand(operand, is_right);
}

Text TallixCore::ReduceGroupsAroundKeptText(const Text& out, std::vector<std::size_t> open,
                                            TextView rest) {
  // What a group kept would be copied and scanned again by every group
  // around it. Held as a FrozenText, a group costs what it changes: one with
  // nothing to calculate stays as it is; after an error the flag stops its
  // flat reduction at the operands of its first operation and it stays as
  // it is too; only a group that calculates is read out and replaced.
  FrozenText text(out, out.size() + rest.size() + 1);
  for (const Unit u : rest) {
    if (u == '(') {
      open.push_back(text.End());
      continue;
    }
    if (u != ')' || open.empty()) {
      text.Append(u);
      continue;
    }
    CountWork(1);
    const std::size_t start = open.back();
    open.pop_back();
    if (text.IsEmptyFrom(start)) {
      text.Append('0');
      continue;
    }
    FrozenText::FirstOperation first = text.Analyse(start);
    if (first.pending && !t_.ErrorFlag_) {
      // On failure the frozen text still holds the inside, so no copy is kept.
      Text inside = text.LiveFrom(start);
      Text value = ReduceFlat(inside);
      if (!t_.ErrorFlag_) {
        text.EraseFrom(start);
        for (const Unit v : CombineLeadingSigns(std::move(value))) text.Append(v);
        continue;
      }
    } else if (first.pending) {
      if (!first.found) ProcessMessagesTurn();  // the scan ran to the end
      if (first.found && ResolveKeptOperand(text, text.LeftOperand(first), false) &&
          (first.op == '!' || ResolveKeptOperand(text, text.RightOperand(first), true))) {
        t_.Value_ = Real{};
      }
    }
    text.CombineLeadingSignsFrom(start);
  }
  return text.Live();
}

}  // namespace tallix::detail
