#ifndef TALLIX_CLI_NAMES_H_
#define TALLIX_CLI_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace tallix::cli {

// Returns why no expression can ever ask for the variable `name`, or nothing
// when some expression can. The calculator removes every blank and every
// `thousands` separator before it looks at a text, replaces each group by its
// value before it asks for any name, and uses a number as itself; so a name
// that is empty, holds a blank, the thousands separator (unless that is '.',
// which a value written back brings), '(' or ')', or reads as a number
// without a sign, never reaches the host. Any other name can: even operator
// characters reach it ('-' alone asks for "-", "A(-A)" for "A-A").
//   ("A", ',')   -> nothing
//   ("A B", ',') -> "it holds a blank, and blanks are removed from every expression"
//   ("1", ',')   -> "it reads as a number, which an expression uses as itself"
//   ("-1", ',')  -> nothing  ("+(+)-1" asks for it)
std::optional<std::string> UnreachableName(std::string_view name, char thousands);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_NAMES_H_
