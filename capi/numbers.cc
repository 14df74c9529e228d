// The number functions of the C interface, and the table lookup.
#include "tallix/numbers.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "capi/boundary.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix_c.h"

// Converts numbers between the C byte form, doubles and text, and offers a ready-made lookup over
// a host's table of named doubles, passed as the lookup's user pointer. Text is first written
// whole into a local buffer, then copied as far as the host's buffer allows. The assertion keeps
// the public buffer size at the longest text plus its NUL.
static_assert(TALLIX_NUMBER_TEXT_SIZE == static_cast<int>(tallix::kMaxNumberTextLength) + 1);

extern "C" {

double tallix_real_to_double(tallix_real x) { return tallix::capi::FromC(x).ToDouble(); }

tallix_status tallix_real_from_double(double d, tallix_real* out) {
  if (out == nullptr) return TALLIX_INVALID_ARGUMENT;
  try {
    *out = tallix::capi::ToC(tallix::RealFromDouble(d));
    return TALLIX_OK;
  } catch (...) {
    return tallix::capi::CurrentStatus();
  }
}

size_t tallix_format(tallix_real x, int precision, char decimal_separator, char* out, size_t size) {
  if (decimal_separator == 0) {
    decimal_separator = tallix::CurrentRegionalSettings().decimal_separator;
  }
  char text[tallix::kMaxNumberTextLength];
  const std::size_t length =
      tallix::FormatNumber(tallix::capi::FromC(x), precision, decimal_separator, std::span(text));
  if (out != nullptr && size != 0) {
    // One byte is kept for the NUL. With size 4, "12.345" is stored as "12." and 6 is returned, so
    // a result of `size` or more tells the host that the text was cut.
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
  }
  return length;
}

int tallix_table_lookup(void* user, const char* name, size_t length, tallix_real* /*real*/,
                        double* number) {
  const auto* table = static_cast<const tallix_table*>(user);
  if (table == nullptr || table->variables == nullptr) return TALLIX_REFUSE;
  for (std::size_t i = 0; i < table->count; ++i) {
    const char* candidate = table->variables[i].name;
    // Equal lengths are required first, so "A" does not match "AB" and memcmp stays within both
    // names. Of duplicate names, the first in the table answers.
    if (candidate != nullptr && std::strlen(candidate) == length &&
        std::memcmp(candidate, name, length) == 0) {
      *number = table->variables[i].value;
      return TALLIX_ANSWER_DOUBLE;
    }
  }
  return TALLIX_REFUSE;
}

}  // extern "C"
