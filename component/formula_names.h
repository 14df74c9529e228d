#ifndef TALLIX_COMPONENT_FORMULA_NAMES_H_
#define TALLIX_COMPONENT_FORMULA_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

// The names of a text that does not compile, as its rewriting reads them.
namespace tallix::detail {

struct RewritingNames {
  // Each operand of the text that is no number, in order of first
  // appearance, each once: what the rewriting asks for.
  std::vector<std::string> names;
  // False when the rewriting may also ask for a name that stands nowhere in
  // the text, made as it goes: a group's value running into what stands
  // beside it ('A(2)' asks for "A2", '(A)B' for "AB"), a factorial's text
  // that is left whole ('A!2', 'A!!'), a sign after a number's exponent
  // letter that a value or a folded sign run can make the exponent's
  // ('1E-A', '1E+-5'), or an operand that an operator without a right
  // operand joins ('A-' asks for "A-").
  bool complete = true;
};

// Returns the names of `text`, its blanks and thousands separators
// removed, as the rewriting reads its operands: the text is split at its
// operators and parentheses, the signs of numbers' exponents being no
// operators ('1E-5', but '1E' in '2*1E' and '.E' in '.E+3'), and each part
// that does not read as a number is a name ('é' in 'é+1', 'Aé' in 'Aé*2').
RewritingNames NamesOfRewriting(std::string_view text);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_FORMULA_NAMES_H_
