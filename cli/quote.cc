/*
 * Makes arbitrary bytes printable in one left-to-right pass, stepping by whole UTF-8 sequences and
 * copying or escaping each as a unit.
 */
#include "cli/quote.h"

#include <cstdint>

#include "cli/utf8.h"

namespace tallix::cli {
namespace {

// Three digits even for small values, so that a digit after the escape is not read into it: 0x07
// gives \007.
void AppendOctal(std::string& text, std::uint8_t b) {
  text.push_back('\\');
  text.push_back(static_cast<char>('0' + (b >> 6)));
  text.push_back(static_cast<char>('0' + ((b >> 3) & 7)));
  text.push_back(static_cast<char>('0' + (b & 7)));
}

// U+0080 to U+009F, which a terminal may take as control sequences.
bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<std::uint8_t>(sequence[0]) == 0xC2 &&
         static_cast<std::uint8_t>(sequence[1]) < 0xA0;
}

}  // namespace

std::string QuoteForMessage(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes, at);
    // A length of 0 marks a malformed byte; taking it alone keeps the loop advancing.
    const std::string_view sequence = bytes.substr(at, length == 0 ? 1 : length);
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    if (lead == '\\') {
      text += "\\\\";
    } else if (length == 0 || lead < 0x20 || lead == 0x7F || IsC1Control(sequence)) {
      // A C1 control has two bytes to escape: U+009B gives \302\233.
      for (char b : sequence) AppendOctal(text, static_cast<std::uint8_t>(b));
    } else {
      text.append(sequence);
    }
    at += sequence.size();
  }
  return text;
}

}  // namespace tallix::cli
