#include <algorithm>

#include "component/plain_text.h"
#include "component/tallix_core.h"
#include "tallix/exceptions.h"
#include "tallix/message_hook.h"

// The calculation of a plain text (plain_text.h) on its tokens. It takes the
// steps that the rewriting takes on such a text, in the same order and with
// the same events: each group when its ')' is reached, innermost first; in
// each flat text the operators level by level, left to right; an operand
// resolved when its operation is computed, the left one first.
namespace tallix::detail {
namespace {

int HighestLevel(const PlainToken* tokens, std::size_t n) {
  int level = 0;
  for (std::size_t i = 1; i < n; i += 2) level = std::max(level, PlainLevel(tokens[i].op));
  return level;
}

// A value as the text shows it: a zero is written "0" whatever its bytes.
Real Canonical(Real r) { return r.IsZero() ? Real{} : r; }

PlainToken NumberToken(Real v, char outer_sign) {
  PlainToken t;
  t.kind = PlainToken::Kind::kNumber;
  t.value = v;
  t.outer_sign = outer_sign;
  return t;
}

// Lends the instance's workspace to one calculation, or a fresh one to a
// calculation that a handler starts on the same instance meanwhile.
class WorkspaceLease {
 public:
  explicit WorkspaceLease(PlainWorkspace& shared) : shared_(shared), own_(shared.busy) {
    if (!own_) shared_.busy = true;
  }
  ~WorkspaceLease() {
    if (!own_) shared_.busy = false;
  }
  WorkspaceLease(const WorkspaceLease&) = delete;
  WorkspaceLease& operator=(const WorkspaceLease&) = delete;

  PlainWorkspace& Get() { return own_ ? local_ : shared_; }

 private:
  PlainWorkspace& shared_;
  bool own_;
  PlainWorkspace local_;
};

}  // namespace

std::optional<Real> TallixCore::ResolvePlainOperand(const PlainToken& t, bool with_outer_sign) {
  Real v;
  if (t.kind == PlainToken::Kind::kNumber) {
    if (t.overflows) throw EOverflow();  // read for the first time here
    v = t.value;
  } else {
    const std::string_view name = plain_text_.substr(t.begin, t.length);
    if (!AskVariable(name)) {
      ReportUnrecognizedVariable(name);
      return std::nullopt;
    }
    v = Canonical(t_.LookupValue_);
  }
  const bool negative = t.negative != (with_outer_sign && t.outer_sign == '-');
  return negative ? Negate(v) : v;
}

std::optional<Real> TallixCore::ReducePlainFlat(PlainToken* tokens, std::size_t n) {
  Real last;
  for (int level = HighestLevel(tokens, n); level >= 1; --level) {
    std::size_t kept = 1;
    for (std::size_t i = 1; i < n; i += 2) {
      const PlainToken& op = tokens[i];
      if (PlainLevel(op.op) != level) {
        tokens[kept++] = op;
        tokens[kept++] = tokens[i + 1];
        continue;
      }
      PlainToken& left = tokens[kept - 1];
      const std::optional<Real> a = ResolvePlainOperand(left, false);
      if (!a) return std::nullopt;
      const std::optional<Real> b = ResolvePlainOperand(tokens[i + 1], true);
      if (!b) return std::nullopt;
      const std::optional<Real> result = ApplyOperator(*a, static_cast<Unit>(op.op), *b);
      if (!result) {
        t_.Value_ = Real{};
        return std::nullopt;
      }
      left = NumberToken(*result, left.outer_sign);
      last = *result;
    }
    n = kept;
  }
  ProcessMessages();
  return last;
}

void TallixCore::FirstPlainOperationAfterError(const PlainToken* tokens, const PlainGroup& group) {
  // The flag stops the reduction at the first operation of the highest
  // level, after its operands have been resolved.
  std::size_t i = 0;
  for (int level = 4; level >= 1 && i == 0; --level) i = group.first_operator[level];
  if (!ResolvePlainOperand(tokens[i - 1], false)) return;
  if (!ResolvePlainOperand(tokens[i + 1], true)) return;
  t_.Value_ = Real{};
}

bool TallixCore::ReducePlainGroup(PlainToken* tokens, std::size_t end, const PlainGroup& group,
                                  std::vector<PlainToken>& scratch) {
  const std::size_t start = group.start;
  const std::size_t n = end - start;
  std::optional<Real> value;
  if (n == 1) {
    // Nothing to calculate: a number stays the number it reads as; a name
    // stays in the text.
    if (tokens[start].kind == PlainToken::Kind::kNumber) {
      value = ResolvePlainOperand(tokens[start], false);
    }
  } else if (t_.ErrorFlag_) {
    FirstPlainOperationAfterError(tokens, group);
  } else {
    // The inside is reduced on a copy: a group that fails keeps it.
    scratch.assign(tokens + start, tokens + end);
    value = ReducePlainFlat(scratch.data(), n);
  }
  if (!value) {
    // The inside stays, its signs and those before the group combined.
    PlainToken& first = tokens[start];
    first.negative = first.negative != group.negative;
    first.outer_sign = group.outer_sign;
    return false;
  }
  tokens[start] = NumberToken(group.negative ? Negate(*value) : *value, group.outer_sign);
  return true;
}

bool TallixCore::CalculatePlain(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (!t_.workspace_) t_.workspace_ = std::make_unique<PlainWorkspace>();
  WorkspaceLease lease(*t_.workspace_);
  PlainWorkspace& ws = lease.Get();
  std::vector<PlainToken>& tokens = ws.tokens;
  if (!TokenizePlain(text, tokens)) return false;
  ws.text.assign(text);
  plain_text_ = ws.text;

  // Reduced in place: what is reduced never outgrows what has been read.
  std::vector<PlainGroup>& groups = ws.groups;
  groups.assign(1, PlainGroup{});  // the whole text, then each open group
  std::size_t end = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const PlainToken t = tokens[i];
    if (t.kind == PlainToken::Kind::kOpen) {
      groups.push_back(
          PlainGroup{.start = end, .negative = t.negative, .outer_sign = t.outer_sign});
    } else if (t.kind == PlainToken::Kind::kClose) {
      const PlainGroup group = groups.back();
      groups.pop_back();
      if (ReducePlainGroup(tokens.data(), end, group, ws.scratch)) {
        end = group.start + 1;
      } else {
        groups.back().Adopt(group);  // a kept inside is part of the text around it now
      }
    } else {
      if (t.kind == PlainToken::Kind::kOperator) groups.back().Note(t.op, end);
      tokens[end++] = t;
    }
  }

  if (end > 1) {
    if (t_.ErrorFlag_) return true;
    if (const std::optional<Real> value = ReducePlainFlat(tokens.data(), end)) {
      t_.Value_ = *value;
    }
    return true;
  }
  const PlainToken only = tokens.front();
  if (only.kind == PlainToken::Kind::kNumber) {
    if (!t_.ErrorFlag_) t_.Value_ = only.value;
    return true;
  }
  // A lone name left by its groups is asked of the host as a whole.
  if (!t_.OnGetVariable) {
    if (!t_.ErrorFlag_) {
      ReportError(kErrorInvalidExpression, "Invalid expression");
      MarkStopped();
    }
    return true;
  }
  const std::string_view name = plain_text_.substr(only.begin, only.length);
  if (!AskVariable(name)) {
    ReportUnrecognizedVariable(name);
    return true;
  }
  if (!t_.ErrorFlag_) {
    t_.Value_ = Canonical(only.negative ? Negate(t_.LookupValue_) : t_.LookupValue_);
  }
  return true;
}

}  // namespace tallix::detail
