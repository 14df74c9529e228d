#ifndef TALLIX_CLI_OPTIONS_H_
#define TALLIX_CLI_OPTIONS_H_

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tallix/real.h"

namespace tallix::cli {

// What the command line asks for.
struct Options {
  std::vector<std::string> files;         // -f FILE, in order; "-" is standard input
  std::vector<std::string> expressions;   // the EXPRESSION arguments, in order
  std::map<std::string, Real> variables;  // -D NAME=VALUE, the last one of a name wins
  std::optional<char> thousands_separator;
  std::optional<char> decimal_separator;
  int precision = 12;
  bool json = false;
  bool steps = false;
};

// Reads argv into `options`. Returns an exit status when the program is to end
// at once: 0 after writing --help or --version to `out` (1 if that write
// failed), 2 after writing a usage error (one line, then a pointer to --help)
// to `err`. Returns nothing when the program is to go on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_OPTIONS_H_
