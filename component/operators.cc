#include "component/operators.h"

#include <array>

namespace tallix::detail {
namespace {

constexpr std::string_view kOperators = "+-*/^%!=><";

bool IsMantissaUnit(Unit u) { return IsDigitUnit(u) || u == '.'; }

}  // namespace

bool IsOperatorChar(std::string_view S) {
  return !S.empty() && kOperators.find(S) != std::string_view::npos;
}

int OperatorPrecedence(std::string_view S) {
  if (S.size() != 1) return 0;
  return OperatorPrecedence(static_cast<Unit>(static_cast<unsigned char>(S[0])));
}

int OperatorPrecedence(Unit u) {
  switch (u) {
    case '^':
      return 4;
    case '*':
    case '/':
    case '%':
    case '!':
      return 3;
    case '+':
    case '-':
      return 2;
    case '<':
    case '>':
    case '=':
      return 1;
    default:
      return 0;
  }
}

bool QualifiesAsExponentSign(TextView text, std::size_t q, Unit next) {
  if (q < 2 || !(IsUnit(text[q - 1], 'E') || IsUnit(text[q - 1], 'e'))) return false;
  if (!(IsDigitUnit(next) || next == '$')) return false;
  // The mantissa before the letter: digits with at most one '.', at least one
  // digit, then an optional own sign, then an operator or the start.
  std::size_t i = q - 1;
  bool digit = false;
  bool dot = false;
  while (i > 0 && IsMantissaUnit(text[i - 1])) {
    if (text[i - 1] == '.') {
      if (dot) return false;
      dot = true;
    } else {
      digit = true;
    }
    --i;
  }
  if (!digit) return false;
  if (i > 0 && text[i - 1] == kOwnMinus) --i;
  return i == 0 || IsOperatorUnit(text[i - 1]);
}

Unit ExponentScanner::Feed(Unit u, Unit next) {
  if (state_ == State::kLetter && IsTypedSign(u) && (IsDigitUnit(next) || next == '$')) {
    *this = ExponentScanner{};
    state_ = State::kDead;
    own_allowed_ = false;
    return u == '+' ? kExpPlus : kExpMinus;
  }
  if (IsOperatorUnit(u)) {
    *this = ExponentScanner{};
    return u;
  }
  switch (state_) {
    case State::kStart:
    case State::kMantissa:
      if (u == kOwnMinus && own_allowed_ && state_ == State::kStart) {
        // stays at the start
      } else if (IsDigitUnit(u)) {
        digit_ = true;
        state_ = State::kMantissa;
      } else if (u == '.' && !dot_) {
        dot_ = true;
        state_ = State::kMantissa;
      } else if ((IsUnit(u, 'E') || IsUnit(u, 'e')) && digit_) {
        state_ = State::kLetter;
      } else {
        state_ = State::kDead;
      }
      own_allowed_ = false;
      break;
    case State::kLetter:
    case State::kDead:
      state_ = State::kDead;
      break;
  }
  // What a letter or a dead run remembers is never read again before an
  // operator starts a new run: drop it, so that equal scanners compare equal.
  if (state_ == State::kLetter || state_ == State::kDead) digit_ = dot_ = false;
  return u;
}

void MarkExponentSigns(Text& text) {
  ExponentScanner scanner;
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = scanner.Feed(text[i], i + 1 < text.size() ? text[i + 1] : Unit{0});
  }
}

bool HasPendingOperation(TextView T) {
  if (ReadsAsNumber(T)) return false;
  const std::size_t n = T.size();
  if (n == 0) return false;
  Text marked(T);
  MarkExponentSigns(marked);
  const std::size_t s = IsTypedSign(marked[0]) ? 1 : 0;
  // First positions (1-based, in T) of each operator after the leading sign.
  std::array<std::size_t, 128> first{};
  for (std::size_t i = s; i < n; ++i) {
    const Unit u = marked[i];
    if (IsOperatorUnit(u) && first[u] == 0) first[u] = i + 1;
  }
  for (const char c : std::string_view("+-/<>=*^%")) {
    const std::size_t p_in_t = first[static_cast<unsigned char>(c)];
    if (p_in_t == 0) continue;
    const std::size_t p = p_in_t - s;  // counted in T without its sign
    if (s < p && p < n) return true;
  }
  // '!' counts as the last character (the leading sign is never a '!'), or
  // when another operator follows it.
  const std::size_t bang = first[static_cast<unsigned char>('!')];
  if (bang == 0) return false;
  if (bang == n) return true;
  const Unit after = marked[bang];
  return IsOperatorUnit(after) && after != '!';
}

Text ReplaceFirst(TextView S, TextView NewText, TextView OldText) {
  if (OldText.empty() || OldText.size() > S.size()) return Text(S);
  const std::size_t p = S.find(OldText);
  if (p == TextView::npos) return Text(S);
  Text out;
  out.reserve(S.size() - OldText.size() + NewText.size());
  out.append(S.substr(0, p));
  out.append(NewText);
  out.append(S.substr(p + OldText.size()));
  return out;
}

}  // namespace tallix::detail
