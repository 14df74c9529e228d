#ifndef TALLIX_COMPONENT_RULES_ERRORS_H_
#define TALLIX_COMPONENT_RULES_ERRORS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tallix/tallix.h"

// Every error the calculation reports, one table: its number, its text and
// the order in which reporting it writes the component's fields. A report is
// made from its row in report.cc (MakeReport, EndReport) and nowhere else:
// TallixCore::Report delivers it to TTallix, a Formula's run into its
// Result; the help text and tallix::ErrorDescriptions read the same rows.
namespace tallix::detail {

// The reports, one per place in the rules that finds an error.
enum class ErrorKind : std::uint8_t {
  kDivideByZero,
  kUnbalancedParentheses,
  kUnrecognizedVariable,  // the name follows the text
  kNoNumber,              // the text reduced to no number
  kInvalidPair,           // the normaliser met an invalid pair
  kOverflow,
  kMissingOperator,
  kWorkLimit,
  kCancelled,
};

struct ErrorInfo {
  ErrorKind kind;
  int number;
  std::string_view text;
  // ErrorFlag is set before OnError runs (otherwise after it returns).
  bool flag_before_handler;
  // Stopping also sets Value to 0 (the overflow of an operation leaves it).
  bool clears_value;
  // The text counts towards MaxWork by its characters plus one; the reports
  // that end a calculation from outside its steps (the work limit, a
  // cancel) do not.
  bool counted;
};

// In the order of ErrorKind.
inline constexpr std::array<ErrorInfo, 9> kErrors = {{
    {ErrorKind::kDivideByZero, kErrorDivideByZero, "Divide by Zero", true, true, true},
    {ErrorKind::kUnbalancedParentheses, kErrorUnbalancedParentheses, "Unbalanced parentheses",
     false, true, true},
    {ErrorKind::kUnrecognizedVariable, kErrorUnrecognizedVariable, "Unrecognized Variable ", false,
     true, true},
    {ErrorKind::kNoNumber, kErrorInvalidExpression, "Invalid expression", false, true, true},
    {ErrorKind::kInvalidPair, kErrorInvalidExpression, "Invalid Expression", false, true, true},
    {ErrorKind::kOverflow, kErrorOverflow, "Overflow", false, false, true},
    {ErrorKind::kMissingOperator, kErrorMissingOperator, "Missing Operator", false, true, true},
    {ErrorKind::kWorkLimit, kErrorWorkLimit, "Work limit exceeded", true, true, false},
    {ErrorKind::kCancelled, kErrorCancelled, "Calculation cancelled", true, true, false},
}};

constexpr bool ErrorTableInOrder() {
  for (std::size_t i = 0; i < kErrors.size(); ++i) {
    if (static_cast<std::size_t>(kErrors[i].kind) != i) return false;
  }
  return true;
}
static_assert(ErrorTableInOrder());

// Returns the row of `kind`.
constexpr const ErrorInfo& ErrorRow(ErrorKind kind) {
  return kErrors[static_cast<std::size_t>(kind)];
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_ERRORS_H_
