#ifndef TALLIX_COMPONENT_NUMBERS_EXT_F80_X87_H_
#define TALLIX_COMPONENT_NUMBERS_EXT_F80_X87_H_

// The extended arithmetic on the x87 unit, through long double. Only for
// builds where long double is the x87 80-bit format (TALLIX_HARDWARE_FLOAT80
// or a test that checks the same); the platform's default precision control
// (64 bits) and rounding (to nearest) are assumed and never changed.
#include <cmath>
#include <cstring>

#include "component/numbers/ext_f80.h"

namespace tallix::detail {

inline long double ExtF80ToLongDouble(ExtF80 a) {
  long double d = 0;
  static_assert(sizeof(long double) >= 10);
  std::memcpy(&d, &a.signif, sizeof a.signif);
  std::memcpy(reinterpret_cast<unsigned char*>(&d) + 8, &a.sign_exp, sizeof a.sign_exp);
  return d;
}

inline ExtF80 LongDoubleToExtF80(long double d) {
  ExtF80 a;
  std::memcpy(&a.signif, &d, sizeof a.signif);
  std::memcpy(&a.sign_exp, reinterpret_cast<const unsigned char*>(&d) + 8, sizeof a.sign_exp);
  return a;
}

inline ExtF80 X87ExtF80Add(ExtF80 a, ExtF80 b) {
  return LongDoubleToExtF80(ExtF80ToLongDouble(a) + ExtF80ToLongDouble(b));
}
inline ExtF80 X87ExtF80Sub(ExtF80 a, ExtF80 b) {
  return LongDoubleToExtF80(ExtF80ToLongDouble(a) - ExtF80ToLongDouble(b));
}
inline ExtF80 X87ExtF80Mul(ExtF80 a, ExtF80 b) {
  return LongDoubleToExtF80(ExtF80ToLongDouble(a) * ExtF80ToLongDouble(b));
}
inline ExtF80 X87ExtF80Div(ExtF80 a, ExtF80 b) {
  return LongDoubleToExtF80(ExtF80ToLongDouble(a) / ExtF80ToLongDouble(b));
}
inline ExtF80 X87ExtF80RoundToInt(ExtF80 a) {
  return LongDoubleToExtF80(std::nearbyint(ExtF80ToLongDouble(a)));
}
inline ExtF80 X87I64ToExtF80(std::int64_t i) {
  return LongDoubleToExtF80(static_cast<long double>(i));
}
inline ExtF80 X87Ui64ToExtF80(std::uint64_t i) {
  return LongDoubleToExtF80(static_cast<long double>(i));
}
inline bool X87ExtF80Eq(ExtF80 a, ExtF80 b) {
  return ExtF80ToLongDouble(a) == ExtF80ToLongDouble(b);
}
inline bool X87ExtF80Lt(ExtF80 a, ExtF80 b) {
  return ExtF80ToLongDouble(a) < ExtF80ToLongDouble(b);
}
inline bool X87ExtF80Le(ExtF80 a, ExtF80 b) {
  return ExtF80ToLongDouble(a) <= ExtF80ToLongDouble(b);
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_NUMBERS_EXT_F80_X87_H_
