#include "cli/json_text.h"

#include <cstddef>
#include <cstdint>

namespace tallix::cli {
namespace {

bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0.
// The second byte's range depends on the first (no overlong forms, no
// surrogates, nothing above U+10FFFF); the others are plain continuations.
std::size_t SequenceLength(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > s.size() || !InRange(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (const std::size_t length = SequenceLength(bytes, at); length != 0) {
      text.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    const auto b = static_cast<std::uint8_t>(bytes[at]);
    text.push_back(static_cast<char>(0xC0 | (b >> 6)));
    text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    ++at;
  }
  return text;
}

}  // namespace tallix::cli
