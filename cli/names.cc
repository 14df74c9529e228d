/*
 * Passes the name check straight to the tallix library, adding no rules.
 */
#include "cli/names.h"

#include "tallix/descriptions.h"

namespace tallix::cli {

std::optional<std::string> UnreachableName(std::string_view name, char thousands) {
  return WhyNeverAsked(name, thousands);
}

}  // namespace tallix::cli
