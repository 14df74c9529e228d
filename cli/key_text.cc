#include "cli/key_text.h"

#include "cli/utf8.h"

namespace tallix::cli {
namespace {

// The byte keys' range, U+10FF80 to U+10FFFF, in UTF-8: F4 8F BE 80 to F4 8F BF BF.
constexpr char kByteKeyLead[] = "\xF4\x8F";
constexpr unsigned char kByteKeyLowThird = 0xBE;  // U+10FF80 to U+10FFBF; 0xBF for the rest
constexpr wchar_t kFirstByteKey = 0x10FF80;

// The byte whose three octal digits stand at `at`, when it is one that
// EscapedByte writes (0x80 to 0xFF).
std::optional<unsigned char> EscapedByteAt(std::string_view line, std::size_t at) {
  if (at + 3 > line.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 3; ++i) {
    if (line[i] < '0' || line[i] > '7') return std::nullopt;
    value = value * 8 + static_cast<unsigned>(line[i] - '0');
  }
  if (value < 0x80 || value > 0xFF) return std::nullopt;
  return static_cast<unsigned char>(value);
}

}  // namespace

std::string EscapedByte(unsigned char byte) {
  return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
          static_cast<char>('0' + (byte & 7))};
}

std::size_t Utf8LengthOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<wchar_t> CharacterKey(std::string_view bytes) {
  if (bytes.empty() || Utf8SequenceLength(bytes, 0) != bytes.size() || bytes.size() < 2) {
    return std::nullopt;
  }
  // The lead byte keeps 7 - length bits; each continuation byte 6.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  wchar_t character = byte(0) & (0x7F >> bytes.size());
  for (std::size_t i = 1; i < bytes.size(); ++i) character = character << 6 | (byte(i) & 0x3F);
  if (character >= kFirstByteKey) return std::nullopt;
  return character;
}

std::string BytesOfLine(std::string_view line) {
  std::string bytes;
  bytes.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      if (i + 1 < line.size() && line[i + 1] == '\\') {
        bytes.push_back('\\');
        ++i;
        continue;
      }
      if (const std::optional<unsigned char> byte = EscapedByteAt(line, i + 1)) {
        bytes.push_back(static_cast<char>(*byte));
        i += 3;
        continue;
      }
    }
    if (line.compare(i, 2, kByteKeyLead) == 0 && i + 3 < line.size()) {
      const auto third = static_cast<unsigned char>(line[i + 2]);
      const auto fourth = static_cast<unsigned char>(line[i + 3]);
      if ((third == kByteKeyLowThird || third == kByteKeyLowThird + 1) && fourth >= 0x80 &&
          fourth <= 0xBF) {
        // U+10FF80 + (third - 0xBE) * 64 + (fourth - 0x80), less U+10FF00.
        bytes.push_back(
            static_cast<char>(0x80 + (third - kByteKeyLowThird) * 0x40 + (fourth - 0x80)));
        i += 3;
        continue;
      }
    }
    bytes.push_back(line[i]);
  }
  return bytes;
}

}  // namespace tallix::cli
