#ifndef TALLIX_CLI_NAMES_H_
#define TALLIX_CLI_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

namespace tallix::cli {

// Returns why no expression can ever ask for the variable `name`, or nothing
// when some expression can: tallix::WhyNeverAsked (tallix/descriptions.h).
std::optional<std::string> UnreachableName(std::string_view name, char thousands);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_NAMES_H_
