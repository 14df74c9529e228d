#include "component/numbers/scan_number.h"
#include "component/rules/operator_table.h"
#include "tallix/regional_settings.h"

// Which characters a host may choose as a separator.
namespace tallix {

std::optional<std::string> SeparatorError(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c >= '0' && c <= '9') return "a digit";
  if (detail::OperatorLevel(byte) != 0) return "an operator";
  if (c == '(' || c == ')') return "a parenthesis";
  if (c == ' ' || c == '\t') return "a blank";
  // What else a number's text may hold, but for its decimal point: the
  // exponent letters, '$' and the hexadecimal digits of a '$' exponent.
  if (c != '.' && CanStandInNumber(c)) return "part of a number's exponent";
  if (byte < 0x20 || byte == 0x7F) return "a control character";
  if (byte >= 0x80) return "not an ASCII character";
  return std::nullopt;
}

}  // namespace tallix
