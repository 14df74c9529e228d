#ifndef TALLIX_TYPED_NUMBERS_H_
#define TALLIX_TYPED_NUMBERS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tallix/export.h"

namespace tallix {

// What TranslateCommaDecimal makes of a typed text.
struct TypedText {
  // The text for the calculator, set when `error` is not; calculate it with
  // no thousands separator (a blank), so that names keep their characters.
  std::string text;
  // Why the text was refused, naming the number and where it starts
  // ("'1,2,3' at 1: a number holds one decimal ',' at most").
  std::optional<std::string> error;
  // The position (from 1) in the typed text of the number refused; 0 when
  // the text was translated.
  std::size_t position = 0;
};

// Translates a text typed with ',' as the decimal separator and '.' as the
// thousands separator into the text the calculator reads ('.' decimal, no
// thousands separator). Only numbers change: a run of characters between
// operators, parentheses and blanks that starts with a digit, ',' or '.' and
// holds a ',' or a '.'. Such a run must be a whole number or it is refused,
// never guessed at: a '.' only between groups of three digits after a first
// group of one to three that does not start with 0, at most one ',', with a
// digit after it and no '.' after it, and an exponent only after the digits.
// A run that starts otherwise (a name, '$A') and a number without separators
// ("2E$A", "1E-5") are left as typed. Never throws but std::bad_alloc.
//   "1.234,5*2"   -> "1234.5*2"
//   "1,5E-3+A,B"  -> "1.5E-3+A,B"
//   "-,5"         -> "-.5"
//   "1.5"         -> refused: '.' is not between groups of three digits
//   "1,234.5"     -> refused: a '.' after the decimal ','
//   "1,2,3"       -> refused: a second ','
//   "5,"          -> refused: no digit after the ','
//   "1,5x"        -> refused: a number cannot run on into "x"
TALLIX_EXPORT TypedText TranslateCommaDecimal(std::string_view typed);

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_TYPED_NUMBERS_H_
