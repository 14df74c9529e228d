#include "component/numbers/ext_f80.h"

#include "component/numbers/ext_f80_soft.h"

#if TALLIX_HARDWARE_FLOAT80
#include "component/numbers/ext_f80_x87.h"
#define TALLIX_EXT_F80_IMPL(name) detail::X87##name
#else
#define TALLIX_EXT_F80_IMPL(name) detail::Soft##name
#endif

namespace tallix {

ExtF80 ExtF80Add(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Add)(a, b); }
ExtF80 ExtF80Sub(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Sub)(a, b); }
ExtF80 ExtF80Mul(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Mul)(a, b); }
ExtF80 ExtF80Div(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Div)(a, b); }
ExtF80 ExtF80RoundToInt(ExtF80 a) { return TALLIX_EXT_F80_IMPL(ExtF80RoundToInt)(a); }
ExtF80 I64ToExtF80(std::int64_t i) { return TALLIX_EXT_F80_IMPL(I64ToExtF80)(i); }
ExtF80 Ui64ToExtF80(std::uint64_t i) { return TALLIX_EXT_F80_IMPL(Ui64ToExtF80)(i); }
bool ExtF80Eq(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Eq)(a, b); }
bool ExtF80Lt(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Lt)(a, b); }
bool ExtF80Le(ExtF80 a, ExtF80 b) { return TALLIX_EXT_F80_IMPL(ExtF80Le)(a, b); }

bool ExtF80UsesHardware() {
#if TALLIX_HARDWARE_FLOAT80
  return true;
#else
  return false;
#endif
}

}  // namespace tallix
