#ifndef TALLIX_COMPONENT_TEXT_H_
#define TALLIX_COMPONENT_TEXT_H_

#include <string>
#include <string_view>

#include "component/operator_table.h"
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
constexpr bool IsComparisonUnit(Unit u) { return OperatorLevel(u) == 1; }

// Every maximal run of typed signs as one: '-' for an odd number of '-',
// '+' otherwise. This is what replacing the pairs "++", "+-", "--", "-+" one
// at a time comes to, in one pass.
template <typename String>
String FoldSignRuns(const String& text) {
  String out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (!IsTypedSign(static_cast<Unit>(text[i]))) {
      out.push_back(text[i++]);
      continue;
    }
    bool negative = false;
    for (; i < text.size() && IsTypedSign(static_cast<Unit>(text[i])); ++i) {
      negative ^= text[i] == '-';
    }
    out.push_back(negative ? '-' : '+');
  }
  return out;
}

// Whether FoldSignRuns changes the text.
template <typename String>
bool HasSignRun(const String& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (IsTypedSign(static_cast<Unit>(text[i])) && IsTypedSign(static_cast<Unit>(text[i + 1]))) {
      return true;
    }
  }
  return false;
}

Text ToText(std::string_view bytes);
// The text as the host sees it: every mark shown as its sign.
std::string ToBytes(TextView text);

// The leading signs of a value: at most one typed sign, then at most one own
// sign, each taken only when something follows it.
struct LeadingSigns {
  std::size_t length = 0;  // units taken
  bool negative = false;   // odd number of minus signs
  bool has_own = false;
};
LeadingSigns ReadLeadingSigns(TextView text);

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
// Whether what follows the leading signs of a group's value text, starting
// with `u`, can carry their sign: a number, a name or a kept inside can, an
// operator cannot ('(+*2)' holds no value whose sign could be kept).
constexpr bool CanCarrySigns(Unit u) { return !IsOperatorUnit(u); }

// A value text with its leading signs combined into one own sign (odd number
// of minus signs) or none. A text of signs alone, or of signs followed by an
// operator, holds no value: it is returned as it is, typed.
Text CombineLeadingSigns(Text value);

// Real negation (a zero stays zero).
Real Negate(Real r);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_TEXT_H_
