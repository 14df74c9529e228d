/*
 * Assembles what --help prints: a fixed usage line, a description, the options as CLI11 groups
 * them, and a long footer. The footer's operator and error tables are generated from the
 * calculator's own descriptions, so they follow changes there, while the prose around them is
 * written by hand. The footer is a std::string built during static initialization, so initializers
 * of globals in other source files must not rely on it being ready.
 */
#include "cli/help.h"

#include <algorithm>
#include <string>

#include "tallix/descriptions.h"
#include "tallix/tallix.h"

namespace tallix::cli {
namespace {

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { column_width(26); }

  std::string make_help(const CLI::App* app, std::string /*name*/,
                        CLI::AppFormatMode mode) const override {
    // The name argument is ignored and the usage line is fixed; the options come from make_groups,
    // so a newly registered option appears without a change here.
    return "Usage: tallix [OPTIONS] [EXPRESSION...]\n\n" + make_description(app) +
           make_groups(app, mode) + '\n' + make_footer(app);
  }
};

}  // namespace

// A plain literal needs no construction at run time, unlike kHelpFooter.
const char* const kHelpDescription =
    R"(Calculates each EXPRESSION, each line of each FILE, or each line of standard
input, and prints one line for each: its value, or 0 when it failed. Without
EXPRESSION or -f, tallix reads standard input and answers each line at once;
on a terminal it shows a prompt instead.)";

namespace {

// The operators by level, from the calculator's own table.
std::string OperatorTable() {
  std::string out = "Operators, highest precedence first; within a level, left to right:\n";
  // Zero stands for "no level seen yet", so real levels must be above zero. Levels 3, 5, 2 in
  // table order give highest 3, 5, 5 and lowest 3, 3, 2.
  int highest = 0;
  int lowest = 0;
  for (const OperatorDescription& op : OperatorDescriptions()) {
    highest = highest == 0 ? op.level : std::max(highest, op.level);
    lowest = lowest == 0 ? op.level : std::min(lowest, op.level);
  }
  for (int level = highest; level >= lowest; --level) {
    std::string symbols;
    std::string names;
    bool comparison = false;
    for (const OperatorDescription& op : OperatorDescriptions()) {
      if (op.level != level) continue;
      // The comma operator puts both separators under the one condition, so symbols and names stay
      // in step.
      if (!symbols.empty()) symbols += ' ', names += ", ";
      symbols += op.symbol;
      names += op.name;
      if (op.postfix) names += std::string(" (postfix: 3") + op.symbol + ')';
      // One comparison operator marks its whole level, and the note about 1 or 0 is then added
      // after all the names of that level.
      comparison = comparison || op.comparison;
    }
    // The loop counts through every number between the two bounds, so a level without operators is
    // skipped here; so is level 0 when the table is empty.
    if (symbols.empty()) continue;
    if (comparison) names += ", giving 1 or 0";
    // Pads to ten columns, but keeps at least one blank before the names: 3 characters become 10,
    // and 10 become 11.
    symbols.resize(std::max<std::size_t>(symbols.size() + 1, 10), ' ');
    out += "  " + std::to_string(level) + "  " + symbols + names + '\n';
  }
  // Both examples show the grouping from the left: (2^3)^2 is 8^2, or 64, and (2*3)! is 6!, or
  // 720.
  return out + "  For example 2^3^2 is 64 and 2*3! is 720.\n";
}

// The error numbers and their texts, from the calculator's own table.
std::string ErrorTable() {
  std::string out;
  // Zero means that no line has been started. Texts share a line only when entries with the same
  // number are adjacent: 1 "a", 1 "b", 2 "c" give "1  a, b" and then "2  c".
  int number = 0;
  for (const ErrorDescription& e : ErrorDescriptions()) {
    if (e.number == number) {
      out += ", ";
    } else {
      // The hint belongs after the last text of its number, so it is added when the next number
      // begins.
      if (number == kErrorWorkLimit) out += " (see --max-work)";
      if (number != 0) out += '\n';
      number = e.number;
      out += "  " + std::to_string(number) + "  ";
    }
    out += e.text;
    if (e.names_variable) out += "NAME";
  }
  // The loop adds the hint only on a change of number, so a work limit that ends the table needs
  // it here.
  if (number == kErrorWorkLimit) out += " (see --max-work)";
  return out + '\n';
}

}  // namespace

// Apart from the two tables, limits, defaults and sample results are typed in and must be changed
// together with the code they describe. A closing parenthesis directly followed by a double quote
// would end a raw string early.
const std::string kHelpFooter = R"(Input:
  Files (-f) are read first, in order, then the EXPRESSION arguments. An
  argument that starts with '-' and a digit, '.' or '(' is an expression
  (tallix -2+3, tallix '-(2+3)*4'); before any other that starts with '-',
  put '--': tallix -- -A*2.
  At the prompt: line editing, history kept in $XDG_STATE_HOME/tallix/history
  (default ~/.local/state/tallix/history), Ctrl-C clears the line, Ctrl-D,
  'quit' or 'exit' ends the session; an empty line is skipped.

Definitions:
  A line NAME := EXPRESSION calculates EXPRESSION, prints its value and
  defines NAME as that value for the lines after it. 'ans' is the value of
  the last line that succeeded, unless -D or := defines ans.
  A name that no expression can ask for is refused, by -D and by :=: an
  empty one, one that holds a blank, the thousands separator (unless that
  is '.'), '(' or ')', and one that reads as a number without a sign ('1',
  '2E5'). Any other name can be asked for, even '-' or 'A-B'.

Expressions:
  Numbers are written 12, 1.5, .5, 2E10 or 2E$A (a hexadecimal exponent).
  Names are variables: those given with -D or :=, and ans. Blanks and the
  thousands separator are ignored. A number next to a parenthesised group
  multiplies it: 2(3+4) is 14.

)" + OperatorTable() + R"(
Errors go to standard error with where they happened: the FILE:LINE (stdin
for standard input) or the argument's number, then what went wrong:
  tallix: stdin:2: error 1: Divide by Zero
)" + ErrorTable() + R"(The work of one expression is bounded (--max-work N, by default 100000000):
each name looked up and each error text counts its length plus one, each
operation and each parenthesised group one.
A number beyond the range of the 6-byte Real, or a remainder by zero, stops
the calculation with 'Floating point overflow.' or 'Division by zero.'; a
calculation can also stop without a report ('5*-'), which is said too.
Control bytes and bytes outside UTF-8 in these messages are shown as \ooo.

Separators (--thousands, --decimal) cannot be a digit, an operator, a
parenthesis, 'E', 'e', '$', a blank or a control character, nor both the same.

JSON (--json): one object per line with expression, expression_after,
events (get, error), value, display and exception; a definition line also
has define (the NAME). A text that is not valid UTF-8 shows each stray byte
as U+FFFD, and KEY_hex beside it holds all its bytes in hexadecimal.

Examples:
  tallix '2*(3+4)^2'                     98
  tallix -D A=100 'A*2' 'A/3'            200, 33.3333333333
  tallix -2+3 '-(2+3)*4'                 1, -20
  tallix -p 4 --decimal , 1/3            0,3333
  tallix --steps '2*(3+4)^2'             each rewrite, then 98
  tallix --json -- -2^2                  one JSON object per expression
  printf 'r := 2\n3*r^2\nans+1\n' | tallix    2, 12, 13
  tallix -f sums.txt -f -                sums.txt, then standard input

Exit status:
  0  every line was calculated
  1  a line reported an error or stopped, or the results could not be written
  2  a usage error, or an input could not be read)";

// The class is local to this file, so callers get it through the base type.
std::shared_ptr<CLI::FormatterBase> MakeHelpFormatter() {
  return std::make_shared<HelpFormatter>();
}

}  // namespace tallix::cli
