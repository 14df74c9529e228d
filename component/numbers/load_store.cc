#include "component/numbers/load_store.h"

#include <bit>
#include <cstdint>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix {

namespace detail {

void ThrowStoreOverflow() { throw EOverflow(); }

}  // namespace detail

Real RealFromDouble(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const bool sign = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    throw EOverflow();
  }
  if (biased == 0) return Real{};  // zero or a denormal: far below 2^-128
  const ExtF80 x =
      PackExtF80(sign, biased - 1023 + kExtF80Bias, detail::kRealLeadingBit | fraction << 11);
  return StoreReal(x);
}

}  // namespace tallix
