#ifndef TALLIX_CLI_KEY_TEXT_H_
#define TALLIX_CLI_KEY_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallix::cli {

// The prompt's editor takes characters, which it writes back into the line in
// UTF-8. A byte that starts no UTF-8 character goes to it as the four
// characters a report shows for it (EscapedByte: "\351" for 0xE9), and a
// backslash as two ("\\"), so that the line on the screen reads as the
// reports write it; BytesOfLine turns them back into the bytes typed, as a
// pipe reads them. Lines kept in the history by an earlier version may hold
// a byte as a character from the last private-use code points (the byte key
// U+10FF00 + byte, U+10FF80 to U+10FFFF); BytesOfLine reads those too, so a
// typed character of that range goes as its four bytes, and every line of
// bytes comes back as it was.

// Returns the editor's characters for a byte (0x80 to 0xFF) that starts no
// UTF-8 character: a backslash and three octal digits.
//   0xE9 -> "\351"
std::string EscapedByte(unsigned char byte);

// Returns how many bytes the UTF-8 character that `lead` starts may have (2
// to 4), or 0 when it starts none.
//   0xC3 -> 2    0xE4 -> 3    0xF0 -> 4    0x80 -> 0    0xFF -> 0
std::size_t Utf8LengthOf(unsigned char lead);

// Returns the editor's character for `bytes` when they are one well-formed
// UTF-8 character outside the range of the byte keys; otherwise nothing.
//   "\xC3\xA9"         -> U+00E9
//   "\xE4\xB8\xAD"     -> U+4E2D
//   "\xC3"             -> nothing   (cut short)
//   "\xF4\x8F\xBF\xA9" -> nothing   (U+10FFE9: the byte key of 0xE9)
std::optional<wchar_t> CharacterKey(std::string_view bytes);

// Returns `line`, as the editor wrote it in UTF-8, with every escaped byte
// and doubled backslash, and every byte key, turned back into its byte. A
// backslash that starts neither stays as it is.
//   "\\351+1"          -> "\xE9+1"
//   "a\\\\b"           -> "a\\b"
//   "\\101"            -> "\\101"   (no byte the editor escapes)
//   "\xF4\x8F\xBF\xA9+1" -> "\xE9+1"
std::string BytesOfLine(std::string_view line);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_KEY_TEXT_H_
