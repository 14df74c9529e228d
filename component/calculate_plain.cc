#include <algorithm>

#include "component/plain_steps.h"
#include "component/plain_text.h"
#include "component/tallix_core.h"
#include "tallix/exceptions.h"
#include "tallix/message_hook.h"

// The calculation of a plain text (plain_text.h) on its tokens. It takes the
// steps that the rewriting takes on such a text, in the same order and with
// the same events and the same texts for a steps observer: each group when
// its ')' is reached, innermost first; in each flat text the operators level
// by level, left to right; an operand resolved when its operation is
// computed, the left one first.
namespace tallix::detail {
namespace {

// The levels that operators of the flat text have, one bit each.
unsigned LevelsPresent(const PlainToken* tokens, std::size_t n) {
  unsigned levels = 0;
  for (std::size_t i = 1; i < n; ++i) levels |= 1u << PlainGroup::Level(tokens[i].op);
  return levels;
}

// A value as the text shows it: a zero is written "0" whatever its bytes.
Real Canonical(Real r) { return r.IsZero() ? Real{} : r; }

// Puts what an operation leaves in place of its span into its left
// operand's token: the span starts after a sign that only the operator
// before it takes.
void BecomeResult(PlainToken& left, Real v) {
  left.kind = PlainToken::Kind::kNumber;
  left.computed = true;
  left.overflows = false;
  left.own_minus = false;
  left.value = v;
  if (!left.sign_after_operator) left.sign = 0;
}

// What a group leaves for the text around it, `t` being its value or the
// first token of its inside: the signs that lead it combine into its own
// sign, and the sign before the '(' stands before it.
void TakeGroupSigns(PlainToken& t, const PlainGroup& open) {
  const bool negative = t.Negative(false);
  t.own_minus = negative;
  if (t.kind == PlainToken::Kind::kNumber && t.computed && !t.value.IsZero()) {
    // A computed value shows its own sign as its number's; only a zero,
    // written "0", shows it apart.
    if (negative) t.value = Negate(t.value);
    t.own_minus = false;
  }
  t.sign = open.sign;
  t.sign_after_operator = open.sign_after_operator;
  t.op = open.op;
  t.implicit = open.implicit;
}

// Lends the thread's workspace to one calculation, or a fresh one to a
// calculation that a handler starts meanwhile. The workspace keeps what a
// text of up to about a megabyte needs (fresh pages for every call would
// cost more than the calculation); what a longer text needed is given back.
class WorkspaceLease {
 public:
  WorkspaceLease() : shared_(ThreadWorkspace()), own_(shared_.busy) {
    if (!own_) shared_.busy = true;
  }
  ~WorkspaceLease() {
    if (own_) return;
    shared_.busy = false;
    constexpr std::size_t kKeptTokens = std::size_t{1} << 20;
    if (shared_.tokens.capacity() > kKeptTokens || shared_.groups.capacity() > kKeptTokens / 2) {
      shared_ = PlainWorkspace{};
    }
  }
  WorkspaceLease(const WorkspaceLease&) = delete;
  WorkspaceLease& operator=(const WorkspaceLease&) = delete;

  PlainWorkspace& Get() { return own_ ? local_ : shared_; }

 private:
  static PlainWorkspace& ThreadWorkspace() {
    thread_local PlainWorkspace workspace;
    return workspace;
  }

  PlainWorkspace& shared_;
  bool own_;
  PlainWorkspace local_;
};

}  // namespace

inline bool TallixCore::ResolvePlainOperand(const PlainToken& t, bool with_sign_after_operator,
                                            Real& value) {
  if (t.kind != PlainToken::Kind::kNumber || t.overflows) {
    return ResolveRarePlainOperand(t, with_sign_after_operator, value);
  }
  value = t.Negative(with_sign_after_operator) ? Negate(t.value) : t.value;
  return true;
}

bool TallixCore::ResolveRarePlainOperand(const PlainToken& t, bool with_sign_after_operator,
                                         Real& value) {
  if (t.kind == PlainToken::Kind::kNumber) throw EOverflow();  // read for the first time here
  const std::string_view name = PlainOperandText(plain_->text, t);
  if (!AskVariable(name)) {
    ReportUnrecognizedVariable(name);
    return false;
  }
  const Real v = Canonical(t_.LookupValue_);
  value = t.Negative(with_sign_after_operator) ? Negate(v) : v;
  return true;
}

void TallixCore::PlainStep(const PlainToken* flat, std::size_t kept, std::size_t next,
                           std::size_t n) {
  const PlainWorkspace& ws = *plain_;
  std::string text;
  if (plain_group_ != nullptr) {
    // The text before the group with the '(' still open, the group's inside
    // as far as it is reduced, then the text from its ')' on as typed.
    const std::span<const PlainGroup> open(ws.groups.data() + 1, ws.groups.size() - 1);
    AppendPlainTokens(text, ws.text, ws.tokens.data(), 0, plain_group_->start, open);
  }
  AppendPlainTokens(text, ws.text, flat, 0, kept);
  AppendPlainTokens(text, ws.text, flat, next, n);
  if (plain_group_ != nullptr) {
    AppendPlainTokens(text, ws.text, ws.tokens.data(), plain_rest_, ws.tokens.size());
  }
  t_.OnStep(text);
}

std::optional<Real> TallixCore::ReducePlainFlat(PlainToken* tokens, std::size_t n) {
  // tokens[i].op stands between tokens[i - 1] and tokens[i].
  Real last;
  const unsigned levels = LevelsPresent(tokens, n);
  for (int level = kHighestLevel; level >= 1; --level) {
    if ((levels & (1u << level)) == 0) continue;
    std::size_t kept = 1;
    for (std::size_t i = 1; i < n; ++i) {
      const PlainToken& right = tokens[i];
      if (PlainGroup::Level(right.op) != level) {
        tokens[kept++] = right;
        continue;
      }
      PlainToken& left = tokens[kept - 1];
      Real a;
      Real b;
      Real result;
      if (!ResolvePlainOperand(left, false, a)) return std::nullopt;
      if (!ResolvePlainOperand(right, true, b)) return std::nullopt;
      if (!ApplyOperator(a, static_cast<Unit>(right.op), b, result)) {
        t_.Value_ = Real{};
        return std::nullopt;
      }
      BecomeResult(left, result);
      last = result;
      // A group's last rewrite shows as the group's replacement.
      const bool group_done = plain_group_ != nullptr && kept + n - (i + 1) == 1;
      if (t_.OnStep && !group_done) PlainStep(tokens, kept, i + 1, n);
    }
    n = kept;
  }
  ProcessMessagesTurn();
  return last;
}

void TallixCore::FirstPlainOperationAfterError(const PlainToken* tokens, const PlainGroup& group) {
  // The flag stops the reduction at the first operation of the highest
  // level, after its operands have been resolved.
  std::size_t i = 0;
  for (int level = kHighestLevel; level >= 1 && i == 0; --level) i = group.FirstOperator(level);
  Real ignored;
  if (!ResolvePlainOperand(tokens[i - 1], false, ignored)) return;
  if (!ResolvePlainOperand(tokens[i], true, ignored)) return;
  t_.Value_ = Real{};
}

bool TallixCore::ReducePlainGroup(PlainToken* tokens, std::size_t end, const PlainGroup& group) {
  const std::size_t start = group.start;
  const std::size_t n = end - start;
  if (n == 1) {
    // Nothing to calculate: a number stays as it is, after its first
    // reading; a name stays in the text.
    Real ignored;
    if (tokens[start].kind == PlainToken::Kind::kNumber) {
      ResolvePlainOperand(tokens[start], false, ignored);
    }
    TakeGroupSigns(tokens[start], group);
    return true;
  }
  std::optional<Real> value;
  if (t_.ErrorFlag_) {
    FirstPlainOperationAfterError(tokens, group);
  } else {
    // A group that fails keeps its inside, so it is reduced on a copy; one
    // operation alone changes nothing before it succeeds.
    PlainToken* inside = tokens + start;
    if (n > 2) {
      plain_->scratch.assign(tokens + start, tokens + end);
      inside = plain_->scratch.data();
    }
    plain_group_ = &group;
    value = ReducePlainFlat(inside, n);
    plain_group_ = nullptr;
  }
  if (value) {
    BecomeResult(tokens[start], *value);  // its first token, so no sign after an operator
  }
  TakeGroupSigns(tokens[start], group);
  return value.has_value();
}

bool TallixCore::CalculatePlain(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  WorkspaceLease lease;
  PlainWorkspace& ws = lease.Get();
  std::vector<PlainToken>& tokens = ws.tokens;
  // Sign runs are folded before anything else reads the text; a text with
  // one is not plain as it stands.
  ws.text.assign(text);
  bool folded = false;
  if (!TokenizePlain(ws.text, tokens)) {
    if (!HasSignRun(text)) return false;
    ws.text = FoldSignRuns(ws.text);
    folded = true;
    if (!TokenizePlain(ws.text, tokens)) return false;
  }
  plain_ = &ws;

  if (t_.OnStep) {
    // The implicit '*' goes in first, then the signs fold.
    if (std::any_of(tokens.begin(), tokens.end(), [](const PlainToken& t) { return t.implicit; })) {
      t_.OnStep(ToBytes(InsertImplicitMultiplication(ToText(text))));
    }
    if (folded) {
      std::string text_folded;
      AppendPlainTokens(text_folded, ws.text, tokens.data(), 0, tokens.size());
      t_.OnStep(text_folded);
    }
  }

  // Reduced in place: what is reduced never outgrows what has been read.
  std::vector<PlainGroup>& groups = ws.groups;
  groups.assign(1, PlainGroup{});  // the whole text, then each open group
  std::size_t end = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const PlainToken t = tokens[i];
    if (t.kind == PlainToken::Kind::kOpen) {
      // What the group leaves in its place stands after the operator.
      if (t.op != 0) groups.back().Note(t.op, end);
      groups.push_back(PlainGroup::OpenedBy(t, end));
    } else if (t.kind == PlainToken::Kind::kClose) {
      CountWork(1);
      plain_rest_ = i;
      const bool replaced = ReducePlainGroup(tokens.data(), end, groups.back());
      const PlainGroup group = groups.back();
      groups.pop_back();
      if (replaced) {
        end = group.start + 1;
      } else {
        groups.back().Adopt(group);  // a kept inside is part of the text around it now
      }
      if (t_.OnStep) {
        std::string whole;
        const std::span<const PlainGroup> open(groups.data() + 1, groups.size() - 1);
        AppendPlainTokens(whole, ws.text, tokens.data(), 0, end, open);
        AppendPlainTokens(whole, ws.text, tokens.data(), i + 1, tokens.size());
        t_.OnStep(whole);
      }
    } else {
      if (t.op != 0) groups.back().Note(t.op, end);
      if (end != i) tokens[end] = t;
      ++end;
    }
  }

  if (end > 1) {
    if (!t_.ErrorFlag_) Finish(ReducePlainFlat(tokens.data(), end));
    return true;
  }
  const PlainToken only = tokens.front();
  if (only.kind == PlainToken::Kind::kNumber) {
    Finish(only.Negative(false) ? Negate(only.value) : only.value);
  } else {
    // A lone name left by its groups is asked of the host as a whole.
    Finish(AskLoneName(PlainOperandText(ws.text, only), only.Negative(false)));
  }
  return true;
}

}  // namespace tallix::detail
