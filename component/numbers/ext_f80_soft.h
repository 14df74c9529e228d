#ifndef TALLIX_COMPONENT_NUMBERS_EXT_F80_SOFT_H_
#define TALLIX_COMPONENT_NUMBERS_EXT_F80_SOFT_H_

#include "component/numbers/ext_f80.h"

// The software implementation of the extended arithmetic, built on every
// platform. The public ExtF80 operations use it unless the build selects the
// x87 unit; the tests compare the two bit for bit.
namespace tallix::detail {

ExtF80 SoftExtF80Add(ExtF80 a, ExtF80 b);
ExtF80 SoftExtF80Sub(ExtF80 a, ExtF80 b);
ExtF80 SoftExtF80Mul(ExtF80 a, ExtF80 b);
ExtF80 SoftExtF80Div(ExtF80 a, ExtF80 b);
ExtF80 SoftExtF80RoundToInt(ExtF80 a);
ExtF80 SoftI64ToExtF80(std::int64_t i);
ExtF80 SoftUi64ToExtF80(std::uint64_t i);
bool SoftExtF80Eq(ExtF80 a, ExtF80 b);
bool SoftExtF80Lt(ExtF80 a, ExtF80 b);
bool SoftExtF80Le(ExtF80 a, ExtF80 b);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_NUMBERS_EXT_F80_SOFT_H_
