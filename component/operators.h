#ifndef TALLIX_COMPONENT_OPERATORS_H_
#define TALLIX_COMPONENT_OPERATORS_H_

#include <string_view>

#include "component/text.h"

// The operator vocabulary and the text utilities that every stage uses.
namespace tallix::detail {

// Whether S is a contiguous part of "+-*/^%!=><" (for one character:
// whether it is an operator). The empty text is not.
bool IsOperatorChar(std::string_view S);

// The precedence class of the operator S: 4 '^'; 3 '*', '/', '%', '!';
// 2 '+', '-'; 1 '<', '>', '='; 0 for anything else.
int OperatorPrecedence(std::string_view S);
int OperatorPrecedence(Unit u);

// The reading behind MarkExponentSigns, one unit at a time, so that a text
// that changes in places can be marked again from there on. Two scanners
// that compare equal mark whatever follows alike.
class ExponentScanner {
 public:
  // `u` as marked (a '+' or '-' may become kExpPlus or kExpMinus), given the
  // unit after it (0 at the end); the scanner moves past it.
  Unit Feed(Unit u, Unit next);

  // Whether a '+' or '-' fed now, before a digit, would be an exponent sign.
  bool AtLetter() const { return state_ == State::kLetter; }
  // Whether feeding a digit leaves the scanner as it is, so that a run of
  // digits can be passed over at once.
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

// Whether an exponent sign may stand at `q` given the units around it:
// before[q-1] is the letter; `next` follows the sign. Walks back over the
// mantissa only. Used to re-examine one sign after a rewrite.
bool QualifiesAsExponentSign(TextView text, std::size_t q, Unit next);

// Whether T still holds an operation to perform. Throws EOverflow when T is a
// number beyond the Real range.
bool HasPendingOperation(TextView T);

// S with the first occurrence of OldText replaced by NewText; S itself when
// OldText is empty, absent or longer.
Text ReplaceFirst(TextView S, TextView NewText, TextView OldText);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_OPERATORS_H_
