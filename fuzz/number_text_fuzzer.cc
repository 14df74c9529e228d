// Reads arbitrary text as a number and writes every Real it can form back:
// reading never throws but for EOverflow, and what is written at 15 or 20
// digits reads back to the same Real.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tallix/tallix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tallix::Real value;
  int code = 0;
  try {
    tallix::ParseOperand(text, value, code);
  } catch (const tallix::EOverflow&) {
  }
  if (size >= 6) {
    std::array<std::uint8_t, 6> bytes{};
    for (std::size_t i = 0; i < 6; ++i) bytes[i] = data[i];
    const tallix::Real r = tallix::Real::FromBytes(bytes);
    for (const int precision : {15, 20}) {
      tallix::Real back;
      int back_code = 0;
      tallix::ParseOperand(tallix::FormatNumber(r, precision, '.'), back, back_code);
      if (back_code != 0) std::abort();
      if (!(r.IsZero() ? back.IsZero() : back == r)) std::abort();
    }
  }
  return 0;
}
