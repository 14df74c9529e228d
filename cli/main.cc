// tallix: calculates expressions given as arguments, read from standard input
// one per line, or typed at a prompt.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "cli/line_editor.h"
#include "cli/options.h"
#include "cli/session.h"
#include "tallix/regional_settings.h"

namespace {

// Ends a run whose output no longer reaches anyone (a full disk, a closed
// file); carrying on would only lose more results.
int WriteFailed() {
  std::cerr << "tallix: cannot write the results to standard output\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using tallix::cli::Options;
  Options options;
  if (auto status = tallix::cli::ParseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }

  tallix::RegionalSettings separators = tallix::CurrentRegionalSettings();
  if (options.thousands_separator) separators.thousands_separator = *options.thousands_separator;
  if (options.decimal_separator) separators.decimal_separator = *options.decimal_separator;
  tallix::SetRegionalSettings(separators);

  tallix::cli::Session session(options, std::cout, std::cerr);
  bool all_calculated = true;
  try {
    if (!options.expressions.empty()) {
      for (const std::string& expression : options.expressions) {
        all_calculated &= session.Calculate(expression);
        if (!std::cout) return WriteFailed();
      }
    } else if (isatty(STDIN_FILENO)) {
      // A person at the prompt sees each error as it happens; the session
      // ends normally however the calculations went.
      tallix::cli::RunPrompt([&session](std::string_view line) { session.Calculate(line); });
      return std::cout ? 0 : WriteFailed();
    } else {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all_calculated &= session.Calculate(line);
        if (!std::cout) return WriteFailed();
      }
      if (std::cin.bad()) {
        std::cerr << "tallix: cannot read standard input\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here; the calculator's own exceptions
    // are answered per expression.
    std::cerr << "tallix: " << e.what() << '\n';
    return 1;
  }
  return all_calculated ? 0 : 1;
}
