#ifndef TALLIX_TESTS_NUMBERS_EXT_F80_TEST_UTIL_H_
#define TALLIX_TESTS_NUMBERS_EXT_F80_TEST_UTIL_H_

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "component/numbers/ext_f80.h"

namespace tallix {

// Builds a value from its two fields, sign and exponent first, as the
// values are written in the tables.
constexpr ExtF80 X(std::uint16_t sign_exp, std::uint64_t signif) {
  return ExtF80{signif, sign_exp};
}

// "3FFF:8000000000000000", the form the tables and failure messages use.
inline std::string Hex(ExtF80 a) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(a.sign_exp),
                static_cast<unsigned long long>(a.signif));
  return text;
}

inline void PrintTo(const ExtF80& a, std::ostream* os) { *os << Hex(a); }

}  // namespace tallix

#endif  // TALLIX_TESTS_NUMBERS_EXT_F80_TEST_UTIL_H_
