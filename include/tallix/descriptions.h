#ifndef TALLIX_DESCRIPTIONS_H_
#define TALLIX_DESCRIPTIONS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <optional>
#include <span>
#include <string>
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

// Returns why no expression can ever ask for the variable `name` with
// `thousands_separator` in force, or nothing when some expression can. The
// calculator removes every blank and every thousands separator before it
// looks at a text, replaces each group by its value before it asks for any
// name, and uses a number as itself; so a name that is empty, holds a blank,
// the thousands separator (unless that is '.', which a value written back
// brings), '(' or ')', or reads as a number without a sign, never reaches
// the host. Any other name can: even operator characters reach it ('-'
// alone asks for "-", "A(-A)" for "A-A"). Never fails but std::bad_alloc.
//   ("A", ',')   -> nothing
//   ("A B", ',') -> "it holds a blank, and blanks are removed from every expression"
//   ("1", ',')   -> "it reads as a number, which an expression uses as itself"
//   ("-1", ',')  -> nothing  ("+(+)-1" asks for it)
TALLIX_EXPORT std::optional<std::string> WhyNeverAsked(std::string_view name,
                                                       char thousands_separator);

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_DESCRIPTIONS_H_
