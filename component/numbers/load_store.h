#ifndef TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_
#define TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_

#include "component/numbers/ext_f80.h"
#include "tallix/real.h"

namespace tallix {

// Widens r into the extended format, exactly. An exponent byte of 0 gives +0.
ExtF80 LoadReal(Real r);

// Narrows x to a Real: magnitudes below 2^-128 (and zero) give 0; otherwise the
// leading 40 significand bits are kept and the 41st is added (round to nearest,
// ties away from zero). Throws EOverflow ("Floating point overflow") when x is
// infinite, NaN, or rounds to 2^127 or more; nothing is stored then.
//   1099511627777    -> 1099511627778
//   1099511627776.5  -> 1099511627776
//   2^127 - 2^86     -> EOverflow
Real StoreReal(ExtF80 x);

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_LOAD_STORE_H_
