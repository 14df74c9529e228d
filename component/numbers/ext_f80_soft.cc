// Placeholder until the software implementation lands: forwards to the x87.
#include "component/numbers/ext_f80_soft.h"

#include "component/numbers/ext_f80_x87.h"

namespace tallix::detail {

ExtF80 SoftExtF80Add(ExtF80 a, ExtF80 b) { return X87ExtF80Add(a, b); }
ExtF80 SoftExtF80Sub(ExtF80 a, ExtF80 b) { return X87ExtF80Sub(a, b); }
ExtF80 SoftExtF80Mul(ExtF80 a, ExtF80 b) { return X87ExtF80Mul(a, b); }
ExtF80 SoftExtF80Div(ExtF80 a, ExtF80 b) { return X87ExtF80Div(a, b); }
ExtF80 SoftExtF80RoundToInt(ExtF80 a) { return X87ExtF80RoundToInt(a); }
ExtF80 SoftI64ToExtF80(std::int64_t i) { return X87I64ToExtF80(i); }
ExtF80 SoftUi64ToExtF80(std::uint64_t i) { return X87Ui64ToExtF80(i); }
bool SoftExtF80Eq(ExtF80 a, ExtF80 b) { return X87ExtF80Eq(a, b); }
bool SoftExtF80Lt(ExtF80 a, ExtF80 b) { return X87ExtF80Lt(a, b); }
bool SoftExtF80Le(ExtF80 a, ExtF80 b) { return X87ExtF80Le(a, b); }

}  // namespace tallix::detail
