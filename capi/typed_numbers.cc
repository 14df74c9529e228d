// tallix_translate_comma_decimal: tallix::TranslateCommaDecimal with its
// text, or its refusal, copied into the host's buffer.
#include "tallix/typed_numbers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "tallix/tallix_c.h"

namespace {

// Copies as much of `text` as `size` allows, with a NUL, into `out`.
void CopyOut(const std::string& text, char* out, size_t size) {
  if (out == nullptr || size == 0) return;
  const std::size_t kept = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), kept);
  out[kept] = '\0';
}

}  // namespace

extern "C" {

tallix_status tallix_translate_comma_decimal(const char* text, size_t length, char* out,
                                             size_t size, size_t* needed) {
  if (needed == nullptr) return TALLIX_INVALID_ARGUMENT;
  *needed = 0;
  if (text == nullptr && length != 0) return TALLIX_INVALID_ARGUMENT;
  try {
    const tallix::TypedText typed =
        tallix::TranslateCommaDecimal(std::string_view(text == nullptr ? "" : text, length));
    const std::string& written = typed.error ? *typed.error : typed.text;
    CopyOut(written, out, size);
    *needed = written.size();
    return typed.error ? TALLIX_INVALID_ARGUMENT : TALLIX_OK;
  } catch (...) {
    return TALLIX_OUT_OF_MEMORY;  // the translation allocates, nothing else throws
  }
}

}  // extern "C"
