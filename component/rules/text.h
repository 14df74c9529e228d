#ifndef TALLIX_COMPONENT_RULES_TEXT_H_
#define TALLIX_COMPONENT_RULES_TEXT_H_

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iosfwd>
#include <string>
#include <string_view>

#include "component/rules/free_aside.h"
#include "component/rules/negate.h"
#include "component/rules/operator_table.h"
#include "tallix/real.h"

// The working text of a calculation. Each unit is either a byte of the
// expression (0..255) or one of the marks below, so that no byte a user types
// can be mistaken for a mark.
namespace tallix::detail {

// A unit of the working text: a byte as 0..255, a mark above. It is no
// character of any encoding, so it converts only on purpose (U, RawChar).
enum class Unit : char16_t {};

// Returns the unit of the byte `c`.
constexpr Unit U(char c) { return static_cast<Unit>(static_cast<unsigned char>(c)); }

// A unit compares with the byte it stands for (a char, never an int).
template <std::same_as<char> C>
constexpr bool operator==(Unit u, C c) {
  return u == U(c);
}
template <std::same_as<char> C>
constexpr auto operator<=>(Unit u, C c) {
  return static_cast<char16_t>(u) <=> static_cast<char16_t>(U(c));
}

// The character traits of the working text, which the standard library
// gives only for character types: units compare by their codes.
struct UnitTraits {
  using char_type = Unit;
  using int_type = std::uint_least32_t;
  using off_type = std::streamoff;
  using pos_type = std::streampos;
  using state_type = std::mbstate_t;
  using comparison_category = std::strong_ordering;

  static constexpr void assign(char_type& a, const char_type& b) noexcept { a = b; }
  static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
  static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
  static constexpr int compare(const char_type* a, const char_type* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (lt(a[i], b[i])) return -1;
      if (lt(b[i], a[i])) return 1;
    }
    return 0;
  }
  static constexpr std::size_t length(const char_type* s) noexcept {
    std::size_t n = 0;
    while (!eq(s[n], char_type{})) ++n;
    return n;
  }
  static constexpr const char_type* find(const char_type* s, std::size_t n,
                                         const char_type& a) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
      if (eq(s[i], a)) return s + i;
    }
    return nullptr;
  }
  static constexpr char_type* move(char_type* to, const char_type* from, std::size_t n) noexcept {
    if (std::is_constant_evaluated()) {
      if (to < from) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
      } else {
        for (std::size_t i = n; i > 0; --i) to[i - 1] = from[i - 1];
      }
    } else if (n != 0) {
      std::memmove(to, from, n * sizeof(char_type));
    }
    return to;
  }
  static constexpr char_type* copy(char_type* to, const char_type* from, std::size_t n) noexcept {
    if (std::is_constant_evaluated()) {
      for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else if (n != 0) {
      std::memcpy(to, from, n * sizeof(char_type));
    }
    return to;
  }
  static constexpr char_type* assign(char_type* s, std::size_t n, char_type a) noexcept {
    for (std::size_t i = 0; i < n; ++i) s[i] = a;
    return s;
  }
  static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
  static constexpr int_type to_int_type(char_type c) noexcept { return static_cast<int_type>(c); }
  static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
  static constexpr int_type eof() noexcept { return static_cast<int_type>(-1); }
  static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
};

// A long text's copies are freed aside, not waited for.
using Text = std::basic_string<Unit, UnitTraits, AsideAllocator<Unit>>;
using TextView = std::basic_string_view<Unit, UnitTraits>;
// A number's text as the parser reads it, as long as the text it comes from.
using NumberText = std::basic_string<char, std::char_traits<char>, AsideAllocator<char>>;

// The sign of a value that the calculation wrote back into the text. It reads
// as '-' of that value and is shown as '-', but it is never an operator and is
// never folded with a sign next to it.
inline constexpr Unit kOwnMinus{0x100};
// A '+' or '-' that belongs to the exponent of a number ('1E-5'); the flat
// reduction marks these so that no operator search stops at them.
inline constexpr Unit kExpPlus{0x101};
inline constexpr Unit kExpMinus{0x102};

// The byte a unit stands for in the plain text: marks show as '+' or '-'.
constexpr char RawChar(Unit u) {
  if (u == kOwnMinus || u == kExpMinus) return '-';
  if (u == kExpPlus) return '+';
  return static_cast<char>(u);
}
constexpr bool IsByte(Unit u) { return static_cast<char16_t>(u) < 0x100; }
constexpr bool IsUnit(Unit u, char c) { return u == U(c); }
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
NumberText NumberTextOf(TextView text);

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

// The value of a text that is a lone name, `value` being the host's, with
// its sign: as the text of the value reads back, a zero is "0" (+0)
// whatever its bytes.
Real LoneNameValue(Real value, bool negative);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_TEXT_H_
