// WhyNeverAsked: which names a calculation can hand to the host, from what
// the calculation does to a text before it asks for any name.
#include <optional>
#include <string>
#include <string_view>

#include "tallix/descriptions.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

// A name that is a number with its sign still comes from an operand such as
// "--1", whose sign is taken off; one without a sign never does.
bool IsUnsignedNumber(std::string_view name) {
  if (name.front() == '+' || name.front() == '-') return false;
  Real value;
  int code = 0;
  try {
    ParseOperand(name, value, code);
  } catch (const Exception&) {
    return true;  // out of range: the calculation stops on it before any name is asked
  }
  return code == 0;
}

}  // namespace

std::optional<std::string> WhyNeverAsked(std::string_view name, char thousands_separator) {
  if (name.empty()) return "it is empty";
  if (name.find(' ') != std::string_view::npos) {
    return "it holds a blank, and blanks are removed from every expression";
  }
  if (thousands_separator != '.' && name.find(thousands_separator) != std::string_view::npos) {
    return std::string("it holds the thousands separator '") + thousands_separator +
           "', which is removed from every expression";
  }
  if (name.find_first_of("()") != std::string_view::npos) {
    return "it holds a parenthesis, and groups are calculated before any name is asked for";
  }
  if (IsUnsignedNumber(name)) return "it reads as a number, which an expression uses as itself";
  return std::nullopt;
}

}  // namespace tallix
