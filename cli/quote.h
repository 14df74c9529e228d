#ifndef TALLIX_CLI_QUOTE_H_
#define TALLIX_CLI_QUOTE_H_

#include <string>
#include <string_view>

namespace tallix::cli {

// Returns `bytes` fit to show in a message on a terminal, in the escape style
// of `ls -b`: printable ASCII and well-formed, printable UTF-8 stay as they
// are; a backslash becomes "\\"; every control byte (C0, DEL, the UTF-8 form
// of a C1 control) and every byte outside well-formed UTF-8 becomes a
// backslash and three octal digits.
//   "2*x"        -> "2*x"
//   "\e[31m5"    -> "\033[31m5"
//   "A\xE9"      -> "A\351"
//   "\xC3\xA9"   -> "\xC3\xA9"   (é, unchanged)
//   "a\\b"       -> "a\\\\b"
std::string QuoteForMessage(std::string_view bytes);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_QUOTE_H_
