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

#include "component/numbers/scan_number.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/operator_table.h"
#include "component/rules/stop_check.h"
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
  // only when the program runs, in the register `place`.
  bool in_register : 1 = false;
  // Operands and kOpen: the operator before them, 0 for the first of a
  // text or group. Each operator of a flat text thus stands with its right
  // operand, which halves the tokens.
  char op = 0;
  // Operands and kOpen: the '+' or '-' typed before them, or 0.
  char sign = 0;
  // kName and kNumber: where the operand is found, one of three places.
  // Read without notes: where it starts in the text (it runs as far as a
  // name or a number does). While compiling: a name's index among the
  // names, a number's (that does not overflow) index among the values
  // (PlainCompileNotes), or, `in_register`, its register.
  std::uint32_t place = 0;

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

// An open group of a plain text being compiled (or the whole text): where
// its tokens start, and what stood before its '(' (as on its token): the
// operator, and the sign. 8 bytes: a deep nesting holds one for each level.
struct PlainGroupHead {
  std::uint32_t start = 0;
  char op = 0;
  char sign = 0;
  bool implicit = false;
  bool sign_after_operator = false;

  static int Level(char op) { return OperatorLevel(static_cast<unsigned char>(op)); }
  // The group that a '(' token opens at `start`.
  void OpenedBy(const PlainToken& open, std::size_t at) {
    start = static_cast<std::uint32_t>(at);
    op = open.op;
    sign = open.sign;
    implicit = open.implicit;
    sign_after_operator = open.sign_after_operator;
  }
  // A compiler notes no operators.
  void Note(char, std::size_t) {}
  void Adopt(const PlainGroupHead&) {}
};

// An open group of a plain text being calculated after an error, with the
// first operator of each level among its tokens, so that a group finds its
// first operation at once however much kept text it holds.
struct PlainGroup : PlainGroupHead {
  // Index into the tokens of the operand after the first operator of each
  // level (level 1 first), 0 for none: the first operand has no operator
  // before it.
  std::array<std::uint32_t, kHighestLevel> first_operator{};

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

// What ReadPlainTokens notes for a compiler as it goes, so that the
// compiler needs no pass of its own over the tokens: the names, each once,
// in order of first appearance, and the values of the numbers, each
// value once (by its bits), which the compiler adds its own to.
class PlainCompileNotes {
 public:
  PlainCompileNotes(std::vector<std::string>& names, std::vector<double>& values,
                    std::vector<std::uint32_t>& value_table)
      : names_(names), values_(values), value_table_(value_table) {
    Clear();
  }

  // Gives the index of `name` among the names, adding it when it is new.
  // Inlined while the names are few: a short text names one or two.
  [[gnu::always_inline]] std::uint32_t IndexOf(std::string_view name) {
    const auto count = static_cast<std::uint32_t>(names_.size());
    if (count >= kLookedAt) return IndexOfMany(name);
    std::uint32_t i = 0;
    while (i < count && names_[i] != name) ++i;
    if (i == count) names_.emplace_back(name);
    return i;
  }
  // Gives the index of `value` among the values, adding it when no value
  // of the same bits is there.
  [[gnu::always_inline]] std::uint32_t ValueIndex(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (value_table_.empty()) {
      for (std::size_t i = 0; i < values_.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(values_[i]) == bits) {
          return static_cast<std::uint32_t>(i);
        }
      }
      if (values_.size() < kValuesLookedAt) {
        values_.push_back(value);
        return static_cast<std::uint32_t>(values_.size() - 1);
      }
      return AddValue(value, 0);
    }
    const std::size_t mask = value_table_.size() - 1;
    std::size_t slot = Slot(bits, mask);
    while (const std::uint32_t held = value_table_[slot]) {
      if (std::bit_cast<std::uint64_t>(values_[held - 1]) == bits) return held - 1;
      slot = (slot + 1) & mask;
    }
    return AddValue(value, slot);
  }
  // Forgets everything noted, for another tokenizing.
  void Clear() {
    names_.clear();
    index_.reset();
    values_.clear();
    value_table_.clear();
  }

 private:
  // The names (values) past the first kLookedAt (kValuesLookedAt), by
  // their text (bits); a few are found by looking at each.
  static constexpr std::size_t kLookedAt = 8;
  static constexpr std::size_t kValuesLookedAt = 16;

  // IndexOf once kLookedAt names are held.
  std::uint32_t IndexOfMany(std::string_view name);
  // Fibonacci hashing: the high bits of the product mix every bit of the value.
  static std::size_t Slot(std::uint64_t bits, std::size_t mask) {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> 32) & mask;
  }
  // Adds a value that ValueIndex did not find, at `slot` of the table when
  // there is one.
  std::uint32_t AddValue(double value, std::size_t slot);
  // Grows the table of values to twice as many slots as values, at least.
  void Rehash();

  std::vector<std::string>& names_;
  std::optional<std::unordered_map<std::string, std::uint32_t>> index_;
  std::vector<double>& values_;
  // Open addressing over the values' bits: a slot holds a value's index
  // plus one, 0 when empty; a power of two slots, empty while values are few.
  std::vector<std::uint32_t>& value_table_;
};

// Reads a number of the text at text[i] that is not a short whole one into
// `operand`, moving i past it; false when none reads whole there.
bool ReadPlainNumber(std::string_view text, std::size_t& i, PlainToken& operand,
                     PlainCompileNotes* notes);

// Reads the '+' or '-' before an operand at text[i], if any, into `operand`,
// moving i past it; false when the operator before it takes no signed
// operand.
inline bool ReadPlainSign(std::string_view text, std::size_t& i, char previous_operator,
                          PlainToken& operand) {
  if (i == text.size() || (text[i] != '+' && text[i] != '-')) return true;
  if (previous_operator != 0 &&
      !TakesSignedOperand(static_cast<unsigned char>(previous_operator))) {
    return false;
  }
  operand.sign = text[i];
  operand.sign_after_operator = previous_operator != 0;
  ++i;
  return true;
}

// Reads the number or name at text[i] (i < text.size()) into `operand`,
// moving i past it; false when none starts there. With `notes`, `place`
// holds the name's or the value's index, as ReadPlainTokens says. Inlined
// into the reading: on a short operand the call costs more than the work.
[[gnu::always_inline]] inline bool ReadPlainOperand(std::string_view text, std::size_t& i,
                                                    PlainToken& operand, PlainCompileNotes* notes) {
  const std::size_t n = text.size();
  const std::size_t begin = i;
  const char c = text[i];
  // i < n: the views below need no bounds check.
  if (const ShortWhole whole = ScanShortWhole(std::string_view(text.data() + i, n - i));
      whole.reach != 0) {
    operand.kind = PlainToken::Kind::kNumber;
    operand.place = notes != nullptr ? notes->ValueIndex(static_cast<double>(whole.value))
                                     : static_cast<std::uint32_t>(begin);
    i += whole.reach;
  } else if ((c >= '0' && c <= '9') || c == '.') {
    if (!ReadPlainNumber(text, i, operand, notes)) return false;
  } else if (IsNameStart(c)) {
    while (i < n && IsNameChar(text[i])) ++i;
    operand.kind = PlainToken::Kind::kName;
    operand.place = notes != nullptr
                        ? notes->IndexOf(std::string_view(text.data() + begin, i - begin))
                        : static_cast<std::uint32_t>(begin);
  } else {
    return false;
  }
  return true;
}

// Reads what follows an operand and its ')'s at text[i] (0 < i <
// text.size()): a binary operator, moving i past it, or the implicit '*'
// beside a group, which takes no character; false for anything else.
inline bool ReadPlainOperator(std::string_view text, std::size_t& i, char& op, bool& implicit) {
  const char next = text[i];
  if (IsBinaryOperator(static_cast<unsigned char>(next))) {
    op = next;
    implicit = false;
    ++i;
  } else if (ImpliesMultiplication(static_cast<unsigned char>(text[i - 1]),
                                   static_cast<unsigned char>(next))) {
    op = kImpliedOperator;
    implicit = true;
  } else {
    return false;
  }
  return true;
}

// Splits `text` into tokens, handing each to `sink(const PlainToken&)` as
// it is read, so that a compiler holds only the tokens it still needs;
// false when the text is not plain or holds neither an operator nor a
// group, which may be found after some tokens went out. With `notes`, a
// name's token holds its index among the names in `place`, in place of
// where it starts, and a number's the index of its value. Reports nothing
// and never throws.
// <tokens> = each operand with the operator and sign before it, each '(' and ')', read once
template <typename Sink>
bool ReadPlainTokens(std::string_view text, Sink&& sink, PlainCompileNotes* notes) {
  // Token indices are 32 bits wide; a text has at most a token a character.
  if (text.size() >= UINT32_MAX) return false;
  using Kind = PlainToken::Kind;
  std::size_t depth = 0;
  bool structured = false;
  char previous_operator = 0;  // 0 at the start of the text or a group
  char operator_next = 0;      // for the next operand or '('
  bool implicit_next = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  StopCheck* const stop = ThreadStopCheck();
  while (true) {
    if (stop != nullptr) stop->Count();
    // An operand, with the operator and the sign before it.
    PlainToken operand;
    operand.op = operator_next;
    operand.implicit = implicit_next;
    operator_next = 0;
    implicit_next = false;
    if (!ReadPlainSign(text, i, previous_operator, operand) || i == n) return false;
    const char c = text[i];
    if (c == '(') {
      operand.kind = Kind::kOpen;
      sink(operand);
      ++depth;
      ++i;
      structured = true;
      previous_operator = 0;
      continue;
    }
    if (!ReadPlainOperand(text, i, operand, notes)) return false;
    sink(operand);

    // What may follow an operand: closing groups, then an operator, the
    // implicit '*' or the end. The operator goes with the token after it.
    while (i < n && text[i] == ')') {
      if (depth == 0) return false;
      --depth;
      PlainToken close;
      close.kind = Kind::kClose;
      sink(close);
      ++i;
    }
    if (i == n) break;
    if (!ReadPlainOperator(text, i, operator_next, implicit_next)) return false;
    structured = true;
    previous_operator = operator_next;
  }
  return depth == 0 && structured;
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_PLAIN_TEXT_H_
