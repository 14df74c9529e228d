#ifndef TALLIX_CLI_OPTIONS_H_
#define TALLIX_CLI_OPTIONS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tallix/real.h"

namespace tallix::cli {

// The work one expression may take unless --max-work says otherwise: far
// beyond what an expression of tens of megabytes needs while what it shows
// its host grows with its length, and reached within seconds where that
// grows with length times depth (each refused name is a line on stderr).
inline constexpr std::uint64_t kDefaultMaxWork = 100'000'000;

// The longest line of a file or standard input unless --max-line says
// otherwise: far beyond any expression written by hand or by a program that
// means it, and what the calculator needs for it (tens of bytes for each
// byte) still fits a large machine.
inline constexpr std::uint64_t kDefaultMaxLine = std::uint64_t{256} << 20;

// The thousands separator in force with --comma-decimal: none, a blank (the
// translation has removed the typed ones, and names keep their ',').
inline constexpr char kNoThousandsSeparator = ' ';

// The most threads -j starts: far more than any machine has cores, so that
// a mistyped count is told rather than tried.
inline constexpr unsigned kMaxJobs = 1024;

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
  bool comma_decimal = false;  // --comma-decimal: numbers typed as 1.234,5
  bool definitions = true;     // NAME := lines, ans and # comments; off with --no-definitions
  std::uint64_t max_work = kDefaultMaxWork;  // TTallix::MaxWork; 0: no bound
  std::uint64_t max_line = kDefaultMaxLine;  // bytes of a line of input; 0: no bound
  unsigned jobs = 1;                         // -j: threads that calculate lines; 0: every core
};

// Reads argv into `options`. Returns an exit status when the program is to end
// at once: 0 after writing --help or --version to `out` (1 if that write
// failed, after "tallix: write error: ..." to `err`), 2 after writing a usage error (one line, then
// a pointer to --help) to `err`. Returns nothing when the program is to go on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_OPTIONS_H_
