#include "component/rewrite/frozen_text.h"
#include "component/rules/free_aside.h"
#include "component/rules/group_pass.h"
#include "component/rules/operands.h"
#include "component/rules/signs.h"
#include "component/tallix_core.h"

// The group pass: sign runs folded and each innermost group replaced by the
// value of its inside.
namespace tallix::detail {

// <folded> = each run of signs as the one sign it comes to
void TallixCore::FoldSigns(Text& S) { S = FoldSignRuns(S); }

namespace {

// The group pass on the working text as it is written out: each group's
// value goes where its '(' stood.
struct WrittenGroups {
  TallixCore& core;
  const Text& working;
  Text out;
  std::vector<std::size_t> open;

  static bool Opens(Unit u) { return u == '('; }
  static bool Closes(Unit u) { return u == ')'; }
  bool AnyOpen() const { return !open.empty(); }
  void Open(Unit u) {
    open.push_back(out.size());
    out.push_back(u);
  }
  void Keep(Unit u) { out.push_back(u); }
  bool Close(std::size_t i) { return core.ReduceWrittenGroup(out, open, working, i); }
};

// The group pass once a group has kept its inside, on a FrozenText.
struct KeptGroups {
  TallixCore& core;
  FrozenText& text;
  std::vector<std::size_t> open;

  static bool Opens(Unit u) { return u == '('; }
  static bool Closes(Unit u) { return u == ')'; }
  bool AnyOpen() const { return !open.empty(); }
  void Open(Unit) { open.push_back(text.End()); }
  void Keep(Unit u) { text.Append(u); }
  bool Close(std::size_t) {
    const std::size_t start = open.back();
    open.pop_back();
    core.ReduceKeptGroup(text, start);
    return true;
  }
};

}  // namespace

// <groups> = each group, innermost first, replaced by its value, or kept
Text TallixCore::ReduceParentheses(Text S) {
  Text working = std::move(S);
  // Folding changes a text exactly when it shortens it: a run of two signs
  // or more becomes one. So no copy is kept to compare with.
  const std::size_t before_fold = working.size();
  FoldSigns(working);
  if (working.size() != before_fold) Step(working);
  if (working.find(U('(')) == Text::npos && working.find(U(')')) == Text::npos) {
    return working;
  }

  WrittenGroups pass{*this, working, {}, {}};
  pass.out.reserve(working.size());
  const std::size_t i = PassOverGroups(working, 0, pass);
  if (i == working.size()) return pass.out;
  return ReduceGroupsAroundKeptText(pass.out, std::move(pass.open), TextView(working).substr(i));
}

// <group> = "(" <expression> ")" replaced by its value, or kept
bool TallixCore::ReduceWrittenGroup(Text& out, std::vector<std::size_t>& open, const Text& working,
                                    std::size_t i) {
  CountWork(kStepWork);
  const std::size_t start = open.back();
  open.pop_back();
  Text value;
  bool kept = false;
  if (start + 1 == out.size()) {
    value = Text(1, U('0'));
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
  return !kept;
}

// <operand> of a kept text, resolved as ResolveOperand resolves it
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
  // Freed aside however the pass ends: a long text's is gigabytes.
  struct FreedAside {
    FrozenText& text;
    ~FreedAside() {
      const std::size_t bytes = text.Bytes();
      FreeAside(std::move(text), bytes);
    }
  } freed{text};
  KeptGroups pass{*this, text, std::move(open)};
  PassOverGroups(rest, 0, pass);
  return text.Live();
}

void TallixCore::ReduceKeptGroup(FrozenText& text, std::size_t start) {
  CountWork(kStepWork);
  if (text.IsEmptyFrom(start)) {
    text.Append(U('0'));
    return;
  }
  FrozenText::FirstOperation first = text.Analyse(start);
  if (first.pending && !t_.ErrorFlag_) {
    // On failure the frozen text still holds the inside, so no copy is kept.
    Text inside = text.LiveFrom(start);
    Text value = ReduceFlat(inside);
    if (!t_.ErrorFlag_) {
      text.EraseFrom(start);
      for (const Unit v : CombineLeadingSigns(std::move(value))) text.Append(v);
      return;
    }
  } else if (first.pending) {
    if (!first.found) ProcessMessagesTurn();  // the scan ran to the end
    if (first.found) {
      FirstOperationAfterError(
          first.op, [&] { return ResolveKeptOperand(text, text.LeftOperand(first), false); },
          [&] { return ResolveKeptOperand(text, text.RightOperand(first), true); },
          [&] { StoppedByError(); });
    }
  }
  text.CombineLeadingSignsFrom(start);
}

}  // namespace tallix::detail
