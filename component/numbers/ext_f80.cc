#include "component/numbers/ext_f80.h"

#include "component/numbers/ext_f80_soft.h"
#include "component/numbers/ext_f80_x87.h"

#ifndef TALLIX_HARDWARE_FLOAT80
#define TALLIX_HARDWARE_FLOAT80 0
#endif

namespace tallix {
namespace {

// Where the build computes: on the x87 unit (TALLIX_SOFT_FLOAT=OFF where
// long double has its format) or in software. Each operation below picks
// its implementation with this one constant; the other is never called.
constexpr bool kOnX87 = TALLIX_HARDWARE_FLOAT80 != 0;

}  // namespace

ExtF80 ExtF80Add(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Add(a, b) : detail::SoftExtF80Add(a, b);
}
ExtF80 ExtF80Sub(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Sub(a, b) : detail::SoftExtF80Sub(a, b);
}
ExtF80 ExtF80Mul(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Mul(a, b) : detail::SoftExtF80Mul(a, b);
}
ExtF80 ExtF80Div(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Div(a, b) : detail::SoftExtF80Div(a, b);
}
ExtF80 ExtF80RoundToInt(ExtF80 a) {
  return kOnX87 ? detail::X87ExtF80RoundToInt(a) : detail::SoftExtF80RoundToInt(a);
}
ExtF80 I64ToExtF80(std::int64_t i) {
  return kOnX87 ? detail::X87I64ToExtF80(i) : detail::SoftI64ToExtF80(i);
}
ExtF80 Ui64ToExtF80(std::uint64_t i) {
  return kOnX87 ? detail::X87Ui64ToExtF80(i) : detail::SoftUi64ToExtF80(i);
}
bool ExtF80Eq(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Eq(a, b) : detail::SoftExtF80Eq(a, b);
}
bool ExtF80Lt(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Lt(a, b) : detail::SoftExtF80Lt(a, b);
}
bool ExtF80Le(ExtF80 a, ExtF80 b) {
  return kOnX87 ? detail::X87ExtF80Le(a, b) : detail::SoftExtF80Le(a, b);
}

bool ExtF80UsesHardware() { return kOnX87; }

}  // namespace tallix
