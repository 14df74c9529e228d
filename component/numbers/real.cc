#include "tallix/real.h"

#include <cmath>

namespace tallix {

double Real::ToDouble() const {
  if (IsZero()) return 0.0;
  const double significand = static_cast<double>((std::uint64_t{1} << kFractionBits) | Fraction());
  const double magnitude =
      std::ldexp(significand, BiasedExponent() - kExponentBias - kFractionBits);
  return Sign() ? -magnitude : magnitude;
}

}  // namespace tallix
