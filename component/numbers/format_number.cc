#include <algorithm>
#include <cstdint>
#include <string>

#include "component/numbers/load_store.h"
#include "component/numbers/powers_of_ten.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

constexpr int kDigits = 18;

// The value of an integral extended x with 0 <= x < 2^64, read off its bits.
std::uint64_t IntegralValue(ExtF80 x) {
  if (ExtF80IsZero(x)) return 0;
  const int shift = 63 - (ExtF80Exp(x) - kExtF80Bias);
  return shift >= 64 ? 0 : x.signif >> shift;
}

// Writes v in decimal, at least `width` digits; no locale is consulted.
std::string DecimalDigits(std::uint64_t v, int width) {
  std::string out;
  do {
    out.push_back(static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v != 0 || static_cast<int>(out.size()) < width);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::string FormatNumber(Real x, int precision, char separator) {
  precision = std::clamp(precision, 2, kDigits);
  if (x.IsZero()) return "0";

  // |x| is about 0.d1d2... * 10^e. The multiplier 19728 / 65536 is log10(2)
  // close enough that the floor is exact for every binary exponent of a Real;
  // >> floors negative products as well.
  const int e2 = x.BiasedExponent() - Real::kExponentBias;
  int e = ((e2 * 19728) >> 16) + 1;

  const ExtF80 magnitude = ExtF80Abs(LoadReal(x));
  ExtF80 y = ExtF80RoundToInt(detail::ScaleByPowerOfTen(magnitude, kDigits - e));
  if (!ExtF80Lt(y, Ui64ToExtF80(1'000'000'000'000'000'000))) {
    y = ExtF80Div(y, I64ToExtF80(10));
    ++e;
  }
  std::string digits = DecimalDigits(IntegralValue(ExtF80RoundToInt(y)), kDigits);

  if (precision < kDigits) {
    const bool round_up = digits[precision] >= '5';
    digits.resize(precision);
    if (round_up) {
      int k = precision - 1;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits[0] = '1';  // the rest are '0' now and go with the trailing zeros
        ++e;
      }
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  std::string text = x.Sign() ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (e >= -3 && e <= precision) {
    if (e > 0) {
      text.append(digits, 0, e);
      if (count < e) text.append(e - count, '0');
      if (count > e) text.append(1, separator).append(digits, e);
    } else {
      text.append(1, '0').append(1, separator).append(-e, '0').append(digits);
    }
  } else {
    text.append(1, digits[0]);
    if (count > 1) text.append(1, separator).append(digits, 1);
    text.append(1, 'E');
    if (e - 1 < 0) text.append(1, '-');
    text.append(DecimalDigits(e - 1 < 0 ? 1 - e : e - 1, 1));
  }
  return text;
}

}  // namespace tallix
