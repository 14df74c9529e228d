#ifndef TALLIX_COMPONENT_RULES_OPERATOR_TABLE_H_
#define TALLIX_COMPONENT_RULES_OPERATOR_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The ten operators, one table: every operator test, every level, every list
// of operators and the help text's table derive from it (as Lua's
// lparser.c keeps every binary priority in one table).
namespace tallix::detail {

// What an operator computes (arithmetic.h holds how).
enum class Computes : std::uint8_t {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kPower,
  kRemainder,
  kFactorial,
  kEqual,
  kGreater,
  kLess,
};

struct OperatorInfo {
  char symbol;
  Computes computes;
  // The precedence level: the flat reduction computes the operators of the
  // highest level present first.
  int level;
  // Takes no right operand: the operator ends its operation ('3!').
  bool postfix;
  // A '+' or '-' right after it belongs to its right operand and stays
  // there ('2*-3'); after '+' or '-' a sign folds with it, after a
  // comparison it has rules of its own.
  bool signed_right;
  // Gives 1 or 0; a sign right after it goes with the operand after it
  // through the level of the signs.
  bool comparison;
  // Invalid pairs: the operator right before a ')' ('2*)'), right after a
  // '(' ('(*2)').
  bool invalid_before_close;
  bool invalid_after_open;
  // What it computes, as the help text lists it.
  std::string_view name;
};

// In the order of the operator text "+-*/^%!=><".
inline constexpr std::array<OperatorInfo, 10> kOperators = {{
    // symbol, computes, level, postfix, signed_right, comparison,
    // invalid_before_close, invalid_after_open, name
    {'+', Computes::kAdd, 2, false, false, false, false, false, "add"},
    {'-', Computes::kSubtract, 2, false, false, false, false, false, "subtract"},
    {'*', Computes::kMultiply, 3, false, true, false, true, true, "multiply"},
    {'/', Computes::kDivide, 3, false, true, false, true, true, "divide"},
    {'^', Computes::kPower, 4, false, true, false, true, true, "power"},
    {'%', Computes::kRemainder, 3, false, true, false, false, false, "remainder"},
    {'!', Computes::kFactorial, 3, true, false, false, false, true, "factorial"},
    {'=', Computes::kEqual, 1, false, false, true, false, false, "equal"},
    {'>', Computes::kGreater, 1, false, false, true, false, false, "greater than"},
    {'<', Computes::kLess, 1, false, false, true, false, false, "less than"},
}};

namespace operator_table_internal {

constexpr int HighestLevel() {
  int level = kOperators[0].level;
  for (const OperatorInfo& op : kOperators) level = op.level > level ? op.level : level;
  return level;
}
constexpr int LowestLevel() {
  int level = kOperators[0].level;
  for (const OperatorInfo& op : kOperators) level = op.level < level ? op.level : level;
  return level;
}

}  // namespace operator_table_internal

inline constexpr int kHighestLevel = operator_table_internal::HighestLevel();
// The level every flat text has, operators or not.
inline constexpr int kLowestLevel = operator_table_internal::LowestLevel();

namespace operator_table_internal {

// One more than the index in kOperators of each byte that is an operator.
constexpr std::array<std::uint8_t, 256> IndexByByte() {
  std::array<std::uint8_t, 256> index{};
  for (std::size_t i = 0; i < kOperators.size(); ++i) {
    index[static_cast<unsigned char>(kOperators[i].symbol)] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

constexpr std::array<std::int8_t, 256> LevelsByByte() {
  std::array<std::int8_t, 256> levels{};
  for (const OperatorInfo& op : kOperators) {
    levels[static_cast<unsigned char>(op.symbol)] = static_cast<std::int8_t>(op.level);
  }
  return levels;
}

inline constexpr std::array<std::uint8_t, 256> kIndex = IndexByByte();
inline constexpr std::array<std::int8_t, 256> kLevels = LevelsByByte();

}  // namespace operator_table_internal

// Returns the code of a character or of a unit of the working text (an
// enum): a byte as 0..255, a mark above.
template <typename C>
constexpr unsigned CodeOf(C c) {
  if constexpr (std::is_same_v<C, char>) {
    return static_cast<unsigned char>(c);
  } else {
    return static_cast<unsigned>(c);
  }
}

// Returns the level of the operator `c` (a byte, or a wider unit of the
// working text), 0 for anything that is no operator.
constexpr int OperatorLevel(auto c) {
  const unsigned code = CodeOf(c);
  return code < 256 ? operator_table_internal::kLevels[code] : 0;
}

// Returns the index of the operator `c` in kOperators; kOperators.size() for
// anything that is no operator.
constexpr std::size_t OperatorIndex(auto c) {
  const unsigned code = CodeOf(c);
  return code < 256 && operator_table_internal::kIndex[code] != 0
             ? operator_table_internal::kIndex[code] - std::size_t{1}
             : kOperators.size();
}

// Returns the code of the operator that computes `c`, for a switch over
// what an operator computes.
constexpr unsigned OperatorCodeFor(Computes c) {
  for (const OperatorInfo& op : kOperators) {
    if (op.computes == c) return static_cast<unsigned char>(op.symbol);
  }
  return 0;
}

// Returns the row of the operator `c`; `c` must be an operator.
constexpr const OperatorInfo& OperatorRow(auto c) { return kOperators[OperatorIndex(c)]; }

namespace operator_table_internal {

// The columns the predicates below ask about, one byte a character, so that
// each question costs one load.
enum : std::uint8_t { kIsPostfix = 1, kIsBinary = 2, kTakesSigned = 4, kIsComparison = 8 };
constexpr std::array<std::uint8_t, 256> FlagsByByte() {
  std::array<std::uint8_t, 256> flags{};
  for (const OperatorInfo& op : kOperators) {
    flags[static_cast<unsigned char>(op.symbol)] = static_cast<std::uint8_t>(
        (op.postfix ? kIsPostfix : kIsBinary) | (op.signed_right ? kTakesSigned : 0) |
        (op.comparison ? kIsComparison : 0));
  }
  return flags;
}
inline constexpr std::array<std::uint8_t, 256> kFlags = FlagsByByte();

constexpr bool Has(auto c, std::uint8_t flag) {
  const unsigned code = CodeOf(c);
  return code < 256 && (kFlags[code] & flag) != 0;
}

}  // namespace operator_table_internal

// Returns whether `c` is an operator that takes no right operand.
constexpr bool IsPostfixOperator(auto c) {
  return operator_table_internal::Has(c, operator_table_internal::kIsPostfix);
}
// Returns whether `c` is an operator with a right operand.
constexpr bool IsBinaryOperator(auto c) {
  return operator_table_internal::Has(c, operator_table_internal::kIsBinary);
}
// Returns whether a sign right after the operator `c` stays with its right
// operand ('2*-3', '2^-1'); false for anything that is no operator.
constexpr bool TakesSignedOperand(auto c) {
  return operator_table_internal::Has(c, operator_table_internal::kTakesSigned);
}
// Returns whether `c` is a comparison.
constexpr bool IsComparison(auto c) {
  return operator_table_internal::Has(c, operator_table_internal::kIsComparison);
}

// The level of '+' and '-', whose scan passes over the sign after a
// comparison.
inline constexpr int kSignLevel = OperatorLevel('+');
static_assert(OperatorLevel('-') == kSignLevel);

namespace operator_table_internal {

constexpr char OnlyPostfixOperator() {
  char symbol = 0;
  int count = 0;
  for (const OperatorInfo& op : kOperators) {
    if (op.postfix) symbol = op.symbol, ++count;
  }
  return count == 1 ? symbol : 0;
}

}  // namespace operator_table_internal

// The one postfix operator, '!': the structures that keep the position of
// its first occurrence rely on there being one.
inline constexpr char kPostfixOperator = operator_table_internal::OnlyPostfixOperator();
static_assert(kPostfixOperator != 0);

// Returns whether `a` followed by `b` is one of the invalid pairs: an
// operator that may not close a group before ')', one that may not open
// it after '(', and the empty group "()".
constexpr bool IsInvalidPair(auto a, auto b) {
  const unsigned before = CodeOf(a);
  const unsigned after = CodeOf(b);
  if (before == '(' && after == ')') return true;
  if (after == ')') return OperatorLevel(before) != 0 && OperatorRow(before).invalid_before_close;
  if (before == '(') return OperatorLevel(after) != 0 && OperatorRow(after).invalid_after_open;
  return false;
}

// The levels of the operators met, for the level a flat text starts its
// scan at.
class LevelSet {
 public:
  // Notes `c` when it is an operator.
  constexpr void Add(auto c) { levels_ |= 1u << OperatorLevel(c); }
  constexpr bool Has(int level) const { return (levels_ & (1u << level)) != 0; }
  // The highest level met; the lowest level when no operator was.
  constexpr int Starting() const {
    for (int level = kHighestLevel; level > kLowestLevel; --level) {
      if (Has(level)) return level;
    }
    return kLowestLevel;
  }

 private:
  unsigned levels_ = 0;
};
static_assert(kHighestLevel < 32);

// Returns the level at which the scan of a flat text starts: the highest
// level of the operators among `units`, the lowest level without any.
template <typename Units>
constexpr int StartingLevel(const Units& units) {
  LevelSet levels;
  for (const auto u : units) levels.Add(u);
  return levels.Starting();
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_OPERATOR_TABLE_H_
