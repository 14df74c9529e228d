#ifndef TALLIX_COMPONENT_RULES_EXPONENT_SIGNS_H_
#define TALLIX_COMPONENT_RULES_EXPONENT_SIGNS_H_

#include <cstddef>
#include <utility>

#include "component/rules/text.h"

// Which '+' and '-' belong to a number's exponent ('1E-5') rather than
// being operators: the working text marks them (kExpPlus, kExpMinus) so that
// no operator search stops at them.
namespace tallix::detail {

// Returns whether the sign `u`, with `next` after it, can be an exponent
// sign once an exponent letter is before it: a digit or a '$' follows it.
constexpr bool CanBeExponentSign(Unit u, Unit next) {
  return IsTypedSign(u) && (IsDigitUnit(next) || next == '$');
}

// The reading behind MarkExponentSigns, one unit at a time, so that a text
// that changes in places can be marked again from there on. Two scanners
// that compare equal mark whatever follows alike.
class ExponentScanner {
 public:
  // Returns `u` as marked (a '+' or '-' may become kExpPlus or kExpMinus),
  // given the unit after it (0 at the end); the scanner moves past it.
  Unit Feed(Unit u, Unit next);

  // Returns whether `u` fed now, before `next`, is an exponent sign: the
  // exponent-sign condition, the one place it is written.
  bool TakesExponentSign(Unit u, Unit next) const {
    return state_ == State::kLetter && CanBeExponentSign(u, next);
  }
  // Returns whether a '+' or '-' fed now, before a digit, would be an
  // exponent sign.
  bool AtLetter() const { return state_ == State::kLetter; }
  // Returns whether feeding a digit leaves the scanner as it is, so that a
  // run of digits can be passed over at once.
  bool KeepsStateOnDigits() const {
    return state_ == State::kDead || (state_ == State::kMantissa && digit_);
  }

  friend bool operator==(const ExponentScanner&, const ExponentScanner&) = default;

 private:
  // A run starts after an operator (or at the start); it can hold one
  // exponent sign, and only in the mantissa-'E'-sign shape.
  enum class State : unsigned char { kStart, kMantissa, kLetter, kDead };
  State state_ = State::kStart;
  bool digit_ = false;
  bool dot_ = false;
  bool own_allowed_ = true;
};

// Marks every '+' or '-' of `text` that is the sign of a number's exponent:
// it follows an 'E' or 'e', a digit or '$' follows it, and what stands
// between the previous operator (or the start) and that letter is a number's
// digits with at most one '.', after an optional own sign.
void MarkExponentSigns(Text& text);

// A working text with its exponent signs marked: the text that the level
// scan, the split of an operation and the flat reduction read. The type says
// that the marks are there.
class MarkedText {
 public:
  MarkedText() = default;
  // Marks the exponent signs of `text`.
  explicit MarkedText(Text text) : units_(std::move(text)) { MarkExponentSigns(units_); }
  // Takes `units` as they are: a structure that keeps its text marked hands
  // it out this way.
  static MarkedText AlreadyMarked(Text units) {
    MarkedText text;
    text.units_ = std::move(units);
    return text;
  }

  const Text& Units() const { return units_; }
  // Returns the text with its exponent marks shown as the signs they are;
  // the value's own sign stays a mark.
  Text Unmarked() const { return UnmarkExponentSigns(units_); }

  friend bool operator==(const MarkedText&, const MarkedText&) = default;

 private:
  static Text UnmarkExponentSigns(TextView marked);

  Text units_;
};

// Returns whether an exponent sign may stand at `q` given the units around
// it: text[q-1] is the letter; `next` follows the sign. Walks back over the
// mantissa only. Used to re-examine one sign after a rewrite.
bool QualifiesAsExponentSign(TextView text, std::size_t q, Unit next);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_EXPONENT_SIGNS_H_
