#ifndef TALLIX_TESTS_SUPPORT_REAL_PRINTING_H_
#define TALLIX_TESTS_SUPPORT_REAL_PRINTING_H_

// Lets googletest show a Real as its six stored bytes and its text, so that a
// failed comparison reads at a glance:  Real{81 00 00 00 00 00 = 1}.
#include <cstdio>
#include <ostream>
#include <string>

#include "component/numbers/ext_f80.h"
#include "tallix/numbers.h"
#include "tallix/real.h"

namespace tallix {

// "81 00 00 00 00 00", byte 0 first.
inline std::string RealBytesHex(const Real& r) {
  std::string out;
  for (const auto b : r.Bytes()) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (!out.empty()) out.push_back(' ');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

inline void PrintTo(const Real& r, std::ostream* os) {
  *os << "Real{" << RealBytesHex(r) << " = " << FormatNumber(r, 20, '.') << "}";
}

// "+3fff:8000000000000000": sign, exponent field and significand of x. A
// string, not a PrintTo, so that it never clashes with the arithmetic's own.
inline std::string ExtF80Hex(ExtF80 x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%04x:%016llx", ExtF80Sign(x) ? '-' : '+', ExtF80Exp(x),
                static_cast<unsigned long long>(x.signif));
  return buffer;
}

}  // namespace tallix

#endif  // TALLIX_TESTS_SUPPORT_REAL_PRINTING_H_
