#ifndef TALLIX_CLI_JSON_TEXT_H_
#define TALLIX_CLI_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace tallix::cli {

// Returns `bytes` as valid UTF-8 that keeps every byte: well-formed UTF-8
// sequences stay as they are, and each other byte b becomes the code point
// U+00b (so a Latin-1 text reads as itself).
//   "2*x"          -> "2*x"
//   "\xC3\xA9"     -> "\xC3\xA9"          (U+00E9, already UTF-8)
//   "\xE9"         -> "\xC3\xA9"          (a lone byte 0xE9)
//   "\xED\xA0\x80" -> three code points   (a surrogate is not valid UTF-8)
std::string ToValidUtf8(std::string_view bytes);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_JSON_TEXT_H_
