#ifndef TALLIX_DESCRIPTIONS_H_
#define TALLIX_DESCRIPTIONS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <span>
#include <string_view>

#include "tallix/export.h"

// The operators and the error reports of the calculator, for a host that
// describes them (a help text, a manual page): taken from the tables the
// calculation itself uses, so that a description never drifts from it.
namespace tallix {

struct OperatorDescription {
  char symbol;
  // Higher levels are computed first; within a level, left to right.
  int level;
  bool postfix;     // takes no right operand ('3!')
  bool comparison;  // gives 1 or 0
  std::string_view name;
};

struct ErrorDescription {
  int number;
  // What OnError receives; for a report that names a variable, the name
  // follows this text.
  std::string_view text;
  bool names_variable;
};

// Returns the ten operators in the order of the operator text "+-*/^%!=><".
// Never fails.
TALLIX_EXPORT std::span<const OperatorDescription> OperatorDescriptions();

// Returns every error report OnError can receive, by number (error 4 has two
// texts: one for a text that reduces to no number, one for an invalid pair
// of characters). Never fails.
TALLIX_EXPORT std::span<const ErrorDescription> ErrorDescriptions();

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_DESCRIPTIONS_H_
