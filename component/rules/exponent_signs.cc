#include "component/rules/exponent_signs.h"

#include "component/rules/operator_table.h"
#include "component/rules/stop_check.h"

namespace tallix::detail {
namespace {

bool IsMantissaUnit(Unit u) { return IsDigitUnit(u) || u == '.'; }

}  // namespace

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
  if (TakesExponentSign(u, next)) {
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
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (stop != nullptr) stop->Count();
    text[i] = scanner.Feed(text[i], i + 1 < text.size() ? text[i + 1] : Unit{0});
  }
}

Text MarkedText::UnmarkExponentSigns(TextView marked) {
  Text text(marked);
  StopCheck* const stop = ThreadStopCheck();
  for (Unit& u : text) {
    if (stop != nullptr) stop->Count();
    if (u == kExpPlus || u == kExpMinus) u = U(RawChar(u));
  }
  return text;
}

}  // namespace tallix::detail
