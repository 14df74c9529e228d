#ifndef TALLIX_COMPONENT_PLAIN_STEPS_H_
#define TALLIX_COMPONENT_PLAIN_STEPS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "component/plain_text.h"

// The text of a plain calculation as a steps observer sees it, written from
// its tokens: numbers read from the text as typed, computed values at 18
// digits, names, signs and operators as they stand.
namespace tallix::detail {

// Appends tokens[from, to), with the '(' of each open group (in order of
// their starts) before the token where the group starts, or at the end.
void AppendPlainTokens(std::string& out, std::string_view text, const PlainToken* tokens,
                       std::size_t from, std::size_t to, std::span<const PlainGroup> open = {});

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_STEPS_H_
