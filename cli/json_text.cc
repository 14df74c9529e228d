/*
 * Puts text that may not be valid UTF-8 into a JSON object, as a readable string and, when bytes
 * had to be replaced, an exact hexadecimal copy.
 */
#include "cli/json_text.h"

#include <cstdint>
#include <string>

#include "cli/utf8.h"

namespace tallix::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Hex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and spoil the index; unsigned,
    // it gives 14 and 9, or "e9".
    const auto b = static_cast<std::uint8_t>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

}  // namespace

void PutText(nlohmann::ordered_json& object, std::string_view key, std::string_view bytes) {
  if (IsValidUtf8(bytes)) {
    object[std::string(key)] = std::string(bytes);
    return;
  }
  std::string shown;
  shown.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (const std::size_t length = Utf8SequenceLength(bytes, at); length != 0) {
      shown.append(bytes.substr(at, length));
      at += length;
    } else {
      shown.append(kReplacement);
      // Skipping a single byte lets a valid character right after a stray one survive, and
      // guarantees that the loop ends.
      ++at;
    }
  }
  object[std::string(key)] = std::move(shown);
  object[std::string(key) + "_hex"] = Hex(bytes);
}

}  // namespace tallix::cli
