/*
 * Measures one UTF-8 sequence from its lead byte and checks the bytes after it; the whole-text
 * check moves on by that length until the end or the first 0.
 */
#include "cli/utf8.h"

#include <cstdint>

namespace tallix::cli {
namespace {

bool InRange(std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; }

}  // namespace

// The second byte's range depends on the first; the others are plain
// continuations.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t at) {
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
    // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size test must come first: for a lone C3 at the end, at + 2 passes s.size() and byte(1) is
  // not read.
  if (at + length > s.size() || !InRange(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t length = Utf8SequenceLength(s, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace tallix::cli
