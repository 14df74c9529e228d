#include "component/operators.h"

#include <array>

#include "component/pending_operation.h"

namespace tallix::detail {
namespace {

bool IsMantissaUnit(Unit u) { return IsDigitUnit(u) || u == '.'; }

}  // namespace

bool IsOperatorChar(std::string_view S) {
  return !S.empty() && kOperatorText.find(S) != std::string_view::npos;
}

int OperatorPrecedence(std::string_view S) {
  if (S.size() != 1) return 0;
  return OperatorPrecedence(static_cast<Unit>(static_cast<unsigned char>(S[0])));
}

int OperatorPrecedence(Unit u) { return OperatorLevel(u); }

bool QualifiesAsExponentSign(TextView text, std::size_t q, Unit next) {
  if (q < 2) return false;
  // The sign's run starts after the previous operator. Only a mantissa
  // (digits and '.', after an own sign) can lead up to an exponent sign, so
  // the walk back stops at any other unit; the scanner then decides.
  std::size_t start = q - 1;
  while (start > 0 && IsMantissaUnit(text[start - 1])) --start;
  if (start > 0 && text[start - 1] == kOwnMinus) --start;
  if (start > 0 && !IsOperatorUnit(text[start - 1])) return false;
  ExponentScanner scanner;
  for (std::size_t k = start; k < q; ++k) scanner.Feed(text[k], text[k + 1]);
  return scanner.Feed(text[q], next) != text[q];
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

namespace {

// A text marked and counted once for the pending-operation test.
class MarkedText {
 public:
  explicit MarkedText(TextView text) : text_(text), marked_(text) {
    MarkExponentSigns(marked_);
    for (std::size_t i = 0; i < marked_.size(); ++i) {
      const Unit u = marked_[i];
      if (!IsOperatorUnit(u)) continue;
      ++count_[OperatorIndex(u)];
      if (u == '!' && first_bang_ == TextView::npos) first_bang_ = i;
    }
  }

  bool Empty() const { return marked_.empty(); }
  bool ReadsAsNumber() const { return tallix::detail::ReadsAsNumber(text_); }
  Unit First() const { return marked_.front(); }
  Unit Second() const { return marked_.size() > 1 ? marked_[1] : Unit{0}; }
  Unit Last() const { return marked_.back(); }
  std::size_t Count(char op) const { return count_[OperatorIndex(static_cast<unsigned char>(op))]; }
  Unit AfterFirstBang() const {
    return first_bang_ + 1 < marked_.size() ? marked_[first_bang_ + 1] : Unit{0};
  }

 private:
  TextView text_;
  Text marked_;
  std::array<std::size_t, kOperators.size()> count_{};
  std::size_t first_bang_ = TextView::npos;
};

}  // namespace

bool HasPendingOperation(TextView T) {
  MarkedText text(T);
  return HasPendingOperationIn(text);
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
