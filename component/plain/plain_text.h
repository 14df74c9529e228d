#ifndef TALLIX_COMPONENT_PLAIN_PLAIN_TEXT_H_
#define TALLIX_COMPONENT_PLAIN_PLAIN_TEXT_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "component/rules/operator_table.h"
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
// and every operator has its left operand. So a value can stay the Real it
// is instead of the text it would be written as: a Real has 40 significant
// bits, so neighbouring Reals lie at least 2^-40 of their size apart, while
// the text written at 18 (or 15) significant digits is within 5*10^-15 of its
// size of the value, and the reader's own rounding adds about 2^-63. The
// text thus reads back to far inside half a step of the Real grid, and
// StoreReal rounds it to exactly the Real it was written from; nothing the
// host can see changes. Everything else goes to the rewriting itself.
namespace tallix::detail {

struct PlainToken {
  enum class Kind : std::uint8_t { kOpen, kClose, kNumber, kName };

  Kind kind : 3 = Kind::kNumber;
  // Operands and kOpen: whether `op` is the implicit '*' beside a group.
  bool implicit : 1 = false;
  // Operands and kOpen: whether `sign` stands after an operator. At the
  // start of a text or group the sign belongs to the operand; after '*',
  // '/', '^' or '%' only the operator before it takes it with the operand,
  // and an operator of a higher level after the operand stops at it.
  bool sign_after_operator : 1 = false;
  // The own sign of a value written back in front of a number or a name
  // that a group left; shown as '-'. A computed value carries its sign in
  // its value instead (only a zero, written "0", shows it apart).
  bool own_minus : 1 = false;
  // kNumber: computed (shown as written at 18 digits) or read from the text
  // (shown as typed); a number of the text beyond the Real range throws
  // EOverflow when an operation first reads it.
  bool computed : 1 = false;
  bool overflows : 1 = false;
  // kNumber computed while compiling (plain_program.h): the value is known
  // only when the program runs, in the register `begin`.
  bool in_register : 1 = false;
  // Operands and kOpen: the operator before them, 0 for the first of a
  // text or group. Each operator of a flat text thus stands with its right
  // operand, which halves the tokens.
  char op = 0;
  // Operands and kOpen: the '+' or '-' typed before them, or 0.
  char sign = 0;
  // kName, and kNumber read from the text: where it starts in the text
  // (it runs as far as a name or a number does). While compiling, a name's
  // index among the names instead, and a number's (that does not overflow)
  // index among the values (PlainCompileNotes), or its register.
  std::uint32_t begin = 0;

  // Whether the operand reads as negative: taken with the operator before
  // it (`with_sign_after_operator`) or by one after it.
  bool Negative(bool with_sign_after_operator) const {
    const bool typed = sign == '-' && (!sign_after_operator || with_sign_after_operator);
    return own_minus != typed;
  }
};

// 8 bytes a token, the value of a number held apart, each value once: the
// tokens of a long text cost a few bytes a character.
static_assert(sizeof(PlainToken) == 8);

// The characters of a name: [A-Za-z_][A-Za-z0-9_]*.
constexpr bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The text of a name or of a number read from the text, `t` being its token.
std::string_view PlainOperandText(std::string_view text, const PlainToken& t);

// An open group of a plain text being calculated (or the whole text): where
// its tokens start, and the first operator of each level among them, so
// that a group after an error finds its first operation at once however
// much kept text it holds.
struct PlainGroup {
  std::uint32_t start = 0;
  // What stood before the '(' (as on its token): the operator, and the sign.
  char op = 0;
  char sign = 0;
  bool implicit = false;
  bool sign_after_operator = false;
  // Index into the tokens of the operand after the first operator of each
  // level (level 1 first), 0 for none: the first operand has no operator
  // before it.
  std::array<std::uint32_t, kHighestLevel> first_operator{};

  static int Level(char op) { return OperatorLevel(static_cast<unsigned char>(op)); }
  // The group that a '(' token opens at `start`.
  static PlainGroup OpenedBy(const PlainToken& open, std::size_t start) {
    return PlainGroup{.start = static_cast<std::uint32_t>(start),
                      .op = open.op,
                      .sign = open.sign,
                      .implicit = open.implicit,
                      .sign_after_operator = open.sign_after_operator};
  }
  // The operand after the first operator of `level`, 0 for none.
  std::uint32_t FirstOperator(int level) const {
    return first_operator[static_cast<std::size_t>(level - 1)];
  }
  void Note(char op, std::size_t index) {
    std::uint32_t& first = first_operator[static_cast<std::size_t>(Level(op) - 1)];
    if (first == 0) first = static_cast<std::uint32_t>(index);
  }
  // Takes over the operators of a group that kept its inside.
  void Adopt(const PlainGroup& inner) {
    for (std::size_t k = 0; k < first_operator.size(); ++k) {
      if (first_operator[k] == 0) first_operator[k] = inner.first_operator[k];
    }
  }
};

// What TokenizePlain notes for a compiler as it goes, so that the compiler
// needs no pass of its own over the tokens: the names, each once, in order
// of first appearance, the groups, and the values of the numbers, each
// value once (by its bits), which the compiler adds its own to.
class PlainCompileNotes {
 public:
  PlainCompileNotes(std::vector<std::string>& names, std::vector<double>& values,
                    std::vector<std::uint32_t>& value_table)
      : names_(names), values_(values), value_table_(value_table) {
    Clear();
  }

  // Gives the index of `name` among the names, adding it when it is new.
  std::uint32_t IndexOf(std::string_view name);
  // Gives the index of `value` among the values, adding it when no value
  // of the same bits is there.
  std::uint32_t ValueIndex(double value) {
    if (value_table_.empty()) {
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
      for (std::size_t i = 0; i < values_.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(values_[i]) == bits) {
          return static_cast<std::uint32_t>(i);
        }
      }
      if (values_.size() < kValuesLookedAt) {
        values_.push_back(value);
        return static_cast<std::uint32_t>(values_.size() - 1);
      }
    }
    return AddValue(value);
  }
  // Counts a group closed.
  void Close() { ++groups_; }
  std::size_t groups() const { return groups_; }
  // Forgets everything noted, for another tokenizing.
  void Clear() {
    names_.clear();
    index_.reset();
    values_.clear();
    value_table_.clear();
    groups_ = 0;
  }

 private:
  // The names (values) past the first kLookedAt (kValuesLookedAt), by
  // their text (bits); a few are found by looking at each.
  static constexpr std::size_t kLookedAt = 8;
  static constexpr std::size_t kValuesLookedAt = 16;

  // ValueIndex past the values looked at one by one.
  std::uint32_t AddValue(double value);
  // Grows the table of values to twice as many slots as values, at least.
  void Rehash();

  std::vector<std::string>& names_;
  std::optional<std::unordered_map<std::string, std::uint32_t>> index_;
  std::vector<double>& values_;
  // Open addressing over the values' bits: a slot holds a value's index
  // plus one, 0 when empty; a power of two slots, empty while values are few.
  std::vector<std::uint32_t>& value_table_;
  std::size_t groups_ = 0;
};

// Splits `text` into tokens; false when the text is not plain or holds
// neither an operator nor a group. With `notes`, a name's token holds its
// index among the names in `begin`, in place of where it starts. Reports
// nothing and never throws.
bool TokenizePlain(std::string_view text, std::vector<PlainToken>& tokens,
                   PlainCompileNotes* notes = nullptr);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_PLAIN_TEXT_H_
