#ifndef TALLIX_COMPONENT_TEXT_H_
#define TALLIX_COMPONENT_TEXT_H_

#include <string>
#include <string_view>

#include "component/rules/operator_table.h"
#include "tallix/real.h"

// The working text of a calculation. Each unit is either a byte of the
// expression (0..255) or one of the marks below, so that no byte a user types
// can be mistaken for a mark.
namespace tallix::detail {

using Unit = char16_t;
using Text = std::u16string;
using TextView = std::u16string_view;

// The sign of a value that the calculation wrote back into the text. It reads
// as '-' of that value and is shown as '-', but it is never an operator and is
// never folded with a sign next to it.
inline constexpr Unit kOwnMinus = 0x100;
// A '+' or '-' that belongs to the exponent of a number ('1E-5'); the flat
// reduction marks these so that no operator search stops at them.
inline constexpr Unit kExpPlus = 0x101;
inline constexpr Unit kExpMinus = 0x102;

// The byte a unit stands for in the plain text: marks show as '+' or '-'.
constexpr char RawChar(Unit u) {
  if (u == kOwnMinus || u == kExpMinus) return '-';
  if (u == kExpPlus) return '+';
  return static_cast<char>(u);
}
constexpr bool IsByte(Unit u) { return u < 0x100; }
constexpr bool IsUnit(Unit u, char c) { return u == static_cast<unsigned char>(c); }
constexpr bool IsDigitUnit(Unit u) { return u >= '0' && u <= '9'; }
constexpr bool IsTypedSign(Unit u) { return u == '+' || u == '-'; }
// One of the ten operator characters, typed (marks are not operators).
constexpr bool IsOperatorUnit(Unit u) { return OperatorLevel(u) != 0; }

Text ToText(std::string_view bytes);
// The text as the host sees it: every mark shown as its sign.
std::string ToBytes(TextView text);

// The plain text that the number reader is to read for a unit text: leading
// signs combined, marks shown as their signs, an own sign elsewhere kept as a
// byte that no number contains.
std::string NumberTextOf(TextView text);

// Reads the whole of `text` as a number as ParseOperand does, an own sign
// counting as '-' of the number it leads. Throws EOverflow as ParseOperand.
void ReadOperand(TextView text, Real& v, int& code);
// Whether ReadOperand accepts the text (Code 0); throws as ReadOperand.
bool ReadsAsNumber(TextView text);

// The number text of v (FormatNumber with '.') as it is written back into an
// expression: its '-' becomes the value's own sign.
Text WriteValue(Real v, int precision);
// S with the first occurrence of OldText replaced by NewText; S itself when
// OldText is empty, absent or longer.
Text ReplaceFirst(TextView S, TextView NewText, TextView OldText);

// Real negation (a zero stays zero).
Real Negate(Real r);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_TEXT_H_
