/*
 * Raises the store conversions' errors and turns a host double into a Real.
 */
#include "component/numbers/load_store.h"

#include "component/numbers/real_arithmetic.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {

namespace detail {

void ThrowStoreOverflow() { throw EOverflow(); }
void ThrowNotANumber() { throw EOverflow("Not a number"); }

}  // namespace detail

// StoreRealDouble must round and range-check first, because FromRealDouble only moves bits and
// would drop the low 13.
Real RealFromDouble(double d) { return detail::FromRealDouble(detail::StoreRealDouble(d)); }

}  // namespace tallix
