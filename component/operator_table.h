#ifndef TALLIX_COMPONENT_OPERATOR_TABLE_H_
#define TALLIX_COMPONENT_OPERATOR_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The ten operators, one table: every operator test, every precedence and
// every list of operators in the calculator derives from it.
namespace tallix::detail {

struct OperatorInfo {
  char symbol;
  // The precedence level: the flat reduction computes the operators of
  // the highest level first.
  int level;
};

// In the order of the operator text "+-*/^%!=><", which IsOperatorChar
// searches as a whole.
inline constexpr std::array<OperatorInfo, 10> kOperators = {{
    {'+', 2},
    {'-', 2},
    {'*', 3},
    {'/', 3},
    {'^', 4},
    {'%', 3},
    {'!', 3},
    {'=', 1},
    {'>', 1},
    {'<', 1},
}};

inline constexpr int kHighestLevel = 4;

namespace operator_table_internal {

constexpr std::array<char, kOperators.size()> Symbols() {
  std::array<char, kOperators.size()> symbols{};
  for (std::size_t i = 0; i < kOperators.size(); ++i) symbols[i] = kOperators[i].symbol;
  return symbols;
}

constexpr std::array<std::int8_t, 256> LevelsByByte() {
  std::array<std::int8_t, 256> levels{};
  for (const OperatorInfo& op : kOperators) {
    levels[static_cast<unsigned char>(op.symbol)] = static_cast<std::int8_t>(op.level);
  }
  return levels;
}

inline constexpr std::array<char, kOperators.size()> kSymbols = Symbols();
inline constexpr std::array<std::int8_t, 256> kLevels = LevelsByByte();

}  // namespace operator_table_internal

// "+-*/^%!=><".
inline constexpr std::string_view kOperatorText(operator_table_internal::kSymbols.data(),
                                                operator_table_internal::kSymbols.size());

// The level of the operator `c` (a byte, or a wider unit of the working
// text), 0 for anything that is no operator.
constexpr int OperatorLevel(unsigned c) {
  return c < 256 ? operator_table_internal::kLevels[c] : 0;
}

// The factorial takes no right operand; every other operator is binary.
constexpr bool IsBinaryOperator(unsigned c) { return OperatorLevel(c) != 0 && c != '!'; }

// The index of the operator `c` in kOperators; kOperators.size() for none.
constexpr std::size_t OperatorIndex(unsigned c) {
  const std::size_t i = kOperatorText.find(static_cast<char>(c));
  return c < 256 && i != std::string_view::npos ? i : kOperators.size();
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_OPERATOR_TABLE_H_
