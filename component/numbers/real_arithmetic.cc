#include "component/numbers/real_arithmetic.h"

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"

namespace tallix::detail {

// The extended path, for what the direct ones decline.
Real SlowRealAdd(Real a, Real b) { return StoreReal(ExtF80Add(LoadReal(a), LoadReal(b))); }
Real SlowRealSub(Real a, Real b) { return StoreReal(ExtF80Sub(LoadReal(a), LoadReal(b))); }
Real SlowRealMul(Real a, Real b) { return StoreReal(ExtF80Mul(LoadReal(a), LoadReal(b))); }
Real SlowRealDiv(Real a, Real b) { return StoreReal(ExtF80Div(LoadReal(a), LoadReal(b))); }

}  // namespace tallix::detail
