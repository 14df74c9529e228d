#ifndef TALLIX_COMPONENT_RULES_NEGATE_H_
#define TALLIX_COMPONENT_RULES_NEGATE_H_

#include "tallix/real.h"

namespace tallix::detail {

// Negation, as two rules.
//
// Negate: a zero stays the zero it is, so a value written back or a constant
// folded by the compiler reads as "0", never "-0". One template over the
// two number types; each gives only its zero test and its sign flip.
inline bool IsZeroValue(Real r) { return r.IsZero(); }
inline Real SignFlipped(Real r) { return Real::FromWord(r.Word() ^ Real::kSignBit); }
inline bool IsZeroValue(double d) { return d == 0; }
inline double SignFlipped(double d) { return -d; }

template <typename Number>
Number Negate(Number value) {
  return IsZeroValue(value) ? value : SignFlipped(value);
}

// FlipSign: -value for every value, a zero giving -0. The run of a compiled
// program reads each negated operand through it: a branch there would cost in
// the hot loop, and every operation takes -0 as the zero it is, so the
// results are the same to the bit as Negate's.
inline double FlipSign(double value) { return -value; }

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_NEGATE_H_
