/*
 * Holds the fixed text of --help and the formatter that lays it out around the option list CLI11
 * produces. The description is a plain literal, while the footer is a string joined from literals
 * and two generated tables, one of operators and one of error numbers. Both tables are written
 * from the calculator's own descriptions, so a change there reaches the help without an edit here.
 * The footer is built once, during dynamic initialization, so an initializer in another source
 * file must not count on it being filled. The formatter reads neither constant itself: it prints
 * the description and footer that the CLI::App carries.
 */
#include "cli/help.h"

#include <algorithm>
#include <string>

#include "tallix/descriptions.h"
#include "tallix/tallix.h"

namespace tallix::cli {
namespace {

// Replaces only the overall layout; the description, option groups and footer still come from the
// functions inherited from CLI::Formatter.
class HelpFormatter : public CLI::Formatter {
 public:
  // Sets the width of the column that holds the option names, so that their explanations line up
  // to its right.
  HelpFormatter() { column_width(26); }

  // The name CLI11 passes is ignored, because the usage line is spelled out in full below.
  std::string make_help(const CLI::App* app, std::string /*name*/,
                        CLI::AppFormatMode mode) const override {
    return "Usage: tallix [OPTIONS] [EXPRESSION...]\n\n" + make_description(app) +
           make_groups(app, mode) + '\n' + make_footer(app);
  }
};

}  // namespace

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// without it would be local to this file. Line breaks and indentation in the raw literal are part
// of the text.
const char* const kHelpDescription =
    R"(Calculates each EXPRESSION, each line of each FILE, or each line of standard
input, and prints one line for each: its value, or 0 when it failed. Without
EXPRESSION or -f, tallix reads standard input and answers each line at once;
on a terminal it shows a prompt instead.
  The thousands separator is removed from every expression: the locale's
  (LC_NUMERIC; ',' in the C locale) unless --thousands sets another, so that
  1,5*2 is 15*2, which is 30.
  There are no functions or constants: sqrt(2) asks for the variable sqrt2.
  ^ rounds its exponent to a whole number: 2^0.5 is 1 and 2^1.5 is 4.
  A sign before a number is the number's: -2^2 is (-2)^2, which is 4.
  <=, >= and != are no operators: 1!=2 is 1! = 2, which is 0.)";

namespace {

// The operators by level, from the calculator's own table.
std::string OperatorTable() {
  std::string out = "Operators, highest precedence first; within a level, left to right:\n";
  // 0 stands for "no level seen yet", so the first operator sets both bounds. With an empty table
  // both stay 0 and the loop below adds no row.
  int highest = 0;
  int lowest = 0;
  for (const OperatorDescription& op : OperatorDescriptions()) {
    highest = highest == 0 ? op.level : std::max(highest, op.level);
    lowest = lowest == 0 ? op.level : std::min(lowest, op.level);
  }
  // Walks every number from highest to lowest and rescans the table each time, so the table need
  // not be sorted, and operators of one level keep their table order.
  for (int level = highest; level >= lowest; --level) {
    std::string symbols;
    std::string names;
    bool comparison = false;
    for (const OperatorDescription& op : OperatorDescriptions()) {
      if (op.level != level) continue;
      // The comma operator puts both separators under the one condition: a blank between symbols,
      // a comma between names.
      if (!symbols.empty()) symbols += ' ', names += ", ";
      symbols += op.symbol;
      names += op.name;
      if (op.postfix) names += std::string(" (postfix: 3") + op.symbol + ')';
      comparison = comparison || op.comparison;
    }
    // A number between the bounds that no operator uses gives no row.
    if (symbols.empty()) continue;
    if (comparison) names += ", giving 1 or 0";
    // Pads the symbols to 10 characters, or by one blank when they are longer: 3 characters become
    // 10, 12 become 13, so the names never touch them.
    symbols.resize(std::max<std::size_t>(symbols.size() + 1, 10), ' ');
    out += "  " + std::to_string(level) + "  " + symbols + names + '\n';
  }
  // Written by hand, unlike the rows: (2^3)^2 is 8^2 = 64, not 2^9 = 512, and (2*3)! is 6! = 720,
  // not 2*6 = 12.
  return out + "  For example 2^3^2 is 64 and 2*3! is 720.\n";
}

// What the help adds to an error number's texts: where to read more.
const char* ErrorNote(int number) {
  // Each note starts with a blank because it is appended straight after the last text of its
  // number.
  if (number == kErrorWorkLimit) return " (see --max-work)";
  if (number == kErrorCancelled) return " (Ctrl-C at the prompt)";
  return "";
}

// The error numbers and their texts, from the calculator's own table.
std::string ErrorTable() {
  std::string out;
  int number = 0;
  // Neighbouring entries with the same number share a row: numbers 1, 1, 2 give one row with two
  // texts, then a second row. Entries of one number must therefore stand together in the table, or
  // the number gets several rows.
  for (const ErrorDescription& e : ErrorDescriptions()) {
    if (e.number == number) {
      out += ", ";
    } else {
      // Ends the previous number's row, so it has to run before `number` changes. The std::string
      // is needed because adding a char to a const char* would move the pointer.
      if (number != 0) out += std::string(ErrorNote(number)) + '\n';
      number = e.number;
      out += "  " + std::to_string(number) + "  ";
    }
    out += e.text;
    // NAME is a placeholder for the variable that a real report would name.
    if (e.names_variable) out += "NAME";
  }
  // The loop closes a row only when a new number begins, so the last one gets its note and line
  // feed here.
  return out + ErrorNote(number) + '\n';
}

}  // namespace

// In the raw literals a backslash is printed as it stands, so \ooo and the \n of the printf
// example reach the reader unchanged. Limits such as 100000000 and 268435456 are typed into the
// text and do not follow the code. Each table ends with a line feed, so the literal after it
// starts on a new line.
const std::string kHelpFooter = R"(Input:
  Files (-f) are read first, in order, then the EXPRESSION arguments. An
  argument that starts with '-' and a digit, '.' or '(' is an expression
  (tallix -2+3, tallix '-(2+3)*4'); before any other that starts with '-',
  put '--': tallix -- -A*2.
  At the prompt: line editing, history kept in $XDG_STATE_HOME/tallix/history
  (default ~/.local/state/tallix/history), Ctrl-C clears the line or
  cancels the calculation that runs (error 8), Ctrl-D, 'quit' or 'exit'
  ends the session; an empty line is skipped. Elsewhere Ctrl-C ends tallix.
  -j N calculates the lines on N threads and answers them in input order,
  exactly as one thread does: a definition waits for the lines before it,
  a line that uses ans for the line before it.

Definitions:
  A line that holds ':=' is a definition NAME := EXPRESSION: NAME is what
  comes before the first ':=', without the blanks around it, EXPRESSION all
  that follows. It calculates EXPRESSION, prints its value and defines NAME
  as that value for the lines after it; a failed one, or one with nothing
  after ':=', leaves NAME as it was. ':' is a name character, so 'a:=5' is a
  definition although as an expression it would compare the name 'a:' with
  5. 'ans' is the value of the last line that succeeded, unless -D or :=
  defines ans. A line of a file or of standard input whose first character
  other than a blank is '#' is a comment: it prints nothing, and it counts
  for FILE:LINE. --no-definitions takes every line as an expression: no
  definitions, no ans, no comments.
  A name that no expression can ask for is refused, by -D and by :=: an
  empty one, one that holds a blank, the thousands separator (unless that
  is '.'), '(' or ')', and one that reads as a number without a sign ('1',
  '2E5'). Any other name can be asked for, even '-' or 'A-B'.

Expressions:
  Numbers are written 12, 1.5, .5, 2E10 or 2E$A (a hexadecimal exponent).
  Names are variables: those given with -D or :=, and ans. Blanks and the
  thousands separator are ignored. A number next to a parenthesised group
  multiplies it: 2(3+4) is 14.
  --comma-decimal reads numbers as typed with a decimal ',': 1.234,5 is
  1234.5 and 1,5E3 is 1500; a '.' only separates groups of three digits,
  and a number that could be misread ('1.5', '1,234.5', '1,2,3') is refused
  with the reason. Names are left as typed, and values print with ','.

)" + OperatorTable() + R"(
Errors go to standard error with where they happened: the FILE:LINE (stdin
for standard input) or the argument's number, then what went wrong:
  tallix: stdin:2: error 1: Divide by Zero
)" + ErrorTable() + R"(The work of one expression is bounded (--max-work N, by default 100000000):
each name looked up and each error text counts its length plus one, each
operation and each parenthesised group one; with --steps, so does each step
shown (its length plus one), and a step that does not fit is not shown.
A line of a file or of standard input longer than --max-line BYTES (by
default 268435456) is refused without being kept, as is one that the memory
cannot hold ('the line is too long for the memory available'); the lines
after it are answered, unless it runs on for 4 GiB more (/dev/zero).
A number beyond the range of the 6-byte Real, or a remainder by zero, stops
the calculation with 'Floating point overflow.' or 'Division by zero.'; a
calculation can also stop without a report ('5*-'), which is said too.
Control bytes and bytes outside UTF-8 in these messages are shown as \ooo.

Separators (--thousands, --decimal) cannot be a digit, an operator, a
parenthesis, 'E', 'e', '$', a blank, a control character or a character
outside ASCII, nor both the same.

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

// Returned as the base type because HelpFormatter is visible only inside this file.
std::shared_ptr<CLI::FormatterBase> MakeHelpFormatter() {
  return std::make_shared<HelpFormatter>();
}

}  // namespace tallix::cli
