#ifndef TALLIX_CLI_KEY_TEXT_H_
#define TALLIX_CLI_KEY_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallix::cli {

// The prompt's editor takes characters, which it writes back into the line in
// UTF-8. A byte that starts no UTF-8 character goes to it as a character of
// its own from the last private-use code points (ByteKey: U+10FF80 to
// U+10FFFF) and comes back as that byte (BytesOfLine), so that the line holds
// the bytes typed, as a pipe reads them. A typed character of that range goes
// as its four bytes, so every line of bytes comes back as it was.

// Returns the editor's character for a byte (0x80 to 0xFF) that starts no
// UTF-8 character.
inline wchar_t ByteKey(unsigned char byte) { return static_cast<wchar_t>(0x10FF00 + byte); }

// Returns how many bytes the UTF-8 character that `lead` starts may have (2
// to 4), or 0 when it starts none.
//   0xC3 -> 2    0xE4 -> 3    0xF0 -> 4    0x80 -> 0    0xFF -> 0
std::size_t Utf8LengthOf(unsigned char lead);

// Returns the editor's character for `bytes` when they are one well-formed
// UTF-8 character outside the range of ByteKey; otherwise nothing.
//   "\xC3\xA9"         -> U+00E9
//   "\xE4\xB8\xAD"     -> U+4E2D
//   "\xC3"             -> nothing   (cut short)
//   "\xF4\x8F\xBF\xA9" -> nothing   (U+10FFE9: the byte key of 0xE9)
std::optional<wchar_t> CharacterKey(std::string_view bytes);

// Returns `line`, as the editor wrote it in UTF-8, with every byte key turned
// back into its byte.
//   "\xF4\x8F\xBF\xA9+1" -> "\xE9+1"
std::string BytesOfLine(std::string_view line);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_KEY_TEXT_H_
