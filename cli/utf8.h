#ifndef TALLIX_CLI_UTF8_H_
#define TALLIX_CLI_UTF8_H_

#include <cstddef>
#include <string_view>

namespace tallix::cli {

// Returns the length of the well-formed UTF-8 sequence that starts at `at`
// (1 to 4), or 0 when the byte there starts none: no overlong forms, no
// surrogates, nothing above U+10FFFF. `at` must be inside `s`.
//   ("A", 0)            -> 1
//   ("\xC3\xA9", 0)     -> 2
//   ("\xE9", 0)         -> 0   (a lone Latin-1 byte)
//   ("\xED\xA0\x80", 0) -> 0   (a surrogate)
std::size_t Utf8SequenceLength(std::string_view s, std::size_t at);

// Returns whether every byte of `s` belongs to a well-formed UTF-8 sequence.
bool IsValidUtf8(std::string_view s);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_UTF8_H_
