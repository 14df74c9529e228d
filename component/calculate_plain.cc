#include <algorithm>

#include "component/plain_text.h"
#include "component/tallix_core.h"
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

PlainToken ValueToken(Real v, char outer_sign) {
  PlainToken t;
  t.kind = PlainToken::Kind::kValue;
  t.value = v;
  t.outer_sign = outer_sign;
  return t;
}

}  // namespace

std::optional<Real> TallixCore::ResolvePlainOperand(const PlainToken& t, bool with_outer_sign) {
  Real v;
  switch (t.kind) {
    case PlainToken::Kind::kValue:
      v = t.value;
      break;
    case PlainToken::Kind::kLiteral:
      v = StoreReal(t.literal);  // the number's first reading; EOverflow leaves here
      break;
    default: {
      const std::string_view name = plain_text_.substr(t.begin, t.length);
      if (!AskVariable(name)) {
        ReportUnrecognizedVariable(name);
        return std::nullopt;
      }
      v = Canonical(t_.LookupValue_);
      break;
    }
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
      left = ValueToken(*result, left.outer_sign);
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

bool TallixCore::ReducePlainGroup(std::vector<PlainToken>& work, const PlainGroup& group) {
  const std::size_t start = group.start;
  const std::size_t n = work.size() - start;
  const PlainToken& open = *group.open;
  std::optional<Real> value;
  if (n == 1) {
    // Nothing to calculate: a number stays the number it reads as; a name
    // stays in the text.
    PlainToken& only = work[start];
    if (only.kind != PlainToken::Kind::kName) value = ResolvePlainOperand(only, false);
  } else if (t_.ErrorFlag_) {
    FirstPlainOperationAfterError(work.data(), group);
  } else {
    // The inside is reduced on a copy: a group that fails keeps it.
    scratch_.assign(work.begin() + static_cast<std::ptrdiff_t>(start), work.end());
    value = ReducePlainFlat(scratch_.data(), n);
  }
  if (!value) {
    // The inside stays, its signs and those before the group combined.
    PlainToken& first = work[start];
    first.negative = first.negative != open.negative;
    first.outer_sign = open.outer_sign;
    return false;
  }
  work.resize(start);
  work.push_back(ValueToken(open.negative ? Negate(*value) : *value, open.outer_sign));
  return true;
}

bool TallixCore::CalculatePlain(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  std::vector<PlainToken> tokens;
  if (!TokenizePlain(text, tokens)) return false;
  plain_text_ = text;

  std::vector<PlainToken> work;
  work.reserve(tokens.size());
  // The whole text, then each open group.
  std::vector<PlainGroup> groups(1);
  for (const PlainToken& t : tokens) {
    if (t.kind == PlainToken::Kind::kOpen) {
      groups.push_back(PlainGroup{.start = work.size(), .open = &t});
    } else if (t.kind == PlainToken::Kind::kClose) {
      const PlainGroup group = groups.back();
      groups.pop_back();
      // A kept inside is part of the text around it from now on.
      if (!ReducePlainGroup(work, group)) groups.back().Adopt(group);
    } else {
      if (t.kind == PlainToken::Kind::kOperator) groups.back().Note(t.op, work.size());
      work.push_back(t);
    }
  }

  if (work.size() > 1) {
    if (t_.ErrorFlag_) return true;
    if (const std::optional<Real> value = ReducePlainFlat(work.data(), work.size())) {
      t_.Value_ = *value;
    }
    return true;
  }
  const PlainToken& only = work.front();
  if (only.kind == PlainToken::Kind::kValue) {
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
  const std::string_view name = text.substr(only.begin, only.length);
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
