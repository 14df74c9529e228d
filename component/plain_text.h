#ifndef TALLIX_COMPONENT_PLAIN_TEXT_H_
#define TALLIX_COMPONENT_PLAIN_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/numbers.h"
#include "tallix/real.h"

// A speed structure, not a rule: the tokens of a "plain" expression, on
// which the calculation runs with its values kept as numbers.
//
// A text is plain when it is made only of
//   - numbers that read whole (digits, one '.', an optional 'E' exponent with
//     digits; at least one mantissa digit), names ([A-Za-z_][A-Za-z0-9_]*),
//   - single operators + - * / ^ % < > = between operands,
//   - groups that are not empty, with a digit or a ')' before a '(' and a
//     digit or a '(' after a ')' read as the implicit '*',
//   - a '+' or '-' before an operand only at the start of the text or of a
//     group, or right after '*', '/', '^' or '%'.
// On such a text every rewrite of the rules is local and no rewrite writes
// anything that a later rule reads other than as the value it stands for:
// no sign runs to fold, no invalid pairs, no factorials, no exponent signs
// but those inside literal numbers, no name that a value could run into,
// and every operator has its left operand. A value written back at 18 or
// 15 significant digits reads back to exactly the Real it was written from,
// so holding the Real in place of its text changes nothing the host can
// see. Everything else goes to the rewriting itself.
namespace tallix::detail {

struct PlainToken {
  enum class Kind : std::uint8_t { kOpen, kClose, kOperator, kNumber, kName };

  Kind kind = Kind::kNumber;
  // kOperator: the operator character, and whether it is the implicit '*'
  // beside a group.
  char op = 0;
  bool implicit = false;
  // Operands and kOpen: the '+' or '-' typed before them, if any. At the
  // start of a text or group it belongs to the operand; after '*', '/', '^'
  // or '%' (`sign_after_operator`) only the operator before it takes it with
  // the operand, and an operator of a higher level after the operand stops
  // at it.
  char sign = 0;
  bool sign_after_operator = false;
  // The own sign of a value written back in front of a number or a name
  // that a group left; shown as '-'. A computed value carries its sign in
  // `value` instead.
  bool own_minus = false;
  // kNumber: computed (shown as written at 18 digits) or read from the text
  // (shown as typed); a number of the text beyond the Real range throws
  // EOverflow when an operation first reads it.
  bool computed = false;
  bool overflows = false;
  Real value;
  // kName, and kNumber read from the text: where it stands in the text.
  std::uint32_t begin = 0;
  std::uint32_t length = 0;

  // Whether the operand reads as negative: taken with the operator before
  // it (`with_sign_after_operator`) or by one after it.
  bool Negative(bool with_sign_after_operator) const {
    const bool typed = sign == '-' && (!sign_after_operator || with_sign_after_operator);
    return own_minus != typed;
  }
};

// The precedence level of a binary operator of a plain text: 4 '^'; 3 '*',
// '/', '%'; 2 '+', '-'; 1 '<', '>', '='.
int PlainLevel(char op);

// An open group of a plain text being calculated (or the whole text): where
// its tokens start, and the first operator of each level among them, so
// that a group after an error finds its first operation at once however
// much kept text it holds.
struct PlainGroup {
  std::size_t start = 0;
  // The '(' with the sign before it.
  PlainToken open;
  // Index into the tokens of the first operator of each level, 0 for none
  // (an operator never comes first).
  std::array<std::size_t, 5> first_operator{};

  void Note(char op, std::size_t index) {
    std::size_t& first = first_operator[static_cast<std::size_t>(PlainLevel(op))];
    if (first == 0) first = index;
  }
  // Takes over the operators of a group that kept its inside.
  void Adopt(const PlainGroup& inner) {
    for (std::size_t level = 1; level < first_operator.size(); ++level) {
      if (first_operator[level] == 0) first_operator[level] = inner.first_operator[level];
    }
  }
};

// Splits `text` into tokens; false when the text is not plain or holds
// neither an operator nor a group. Reports nothing and never throws.
bool TokenizePlain(std::string_view text, std::vector<PlainToken>& tokens);

// What the calculation of plain texts on one thread reuses from one call to
// the next.
struct PlainWorkspace {
  // The text being calculated: a handler may assign Expression meanwhile.
  std::string text;
  std::vector<PlainToken> tokens;
  std::vector<PlainToken> scratch;  // the copy of a group being reduced
  std::vector<PlainGroup> groups;   // the whole text, then each open group
  bool busy = false;                // a handler has started another Calculate meanwhile
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_TEXT_H_
