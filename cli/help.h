#ifndef TALLIX_CLI_HELP_H_
#define TALLIX_CLI_HELP_H_

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

namespace tallix::cli {

// The text of --help around the options that CLI11 lists.
extern const char* const kHelpDescription;
extern const std::string kHelpFooter;

// Lays out --help as a usage line, the description, the options in aligned
// columns, then the footer (its reference part, examples and exit status).
std::shared_ptr<CLI::FormatterBase> MakeHelpFormatter();

}  // namespace tallix::cli

#endif  // TALLIX_CLI_HELP_H_
