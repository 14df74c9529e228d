#include <algorithm>
#include <cstdint>
#include <string>

#include "component/numbers/load_store.h"
#include "component/numbers/powers_of_ten.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

constexpr int kDigits = kMaxNumberDigits;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000;

// An integral extended value rounded to an integer, ties to even, as
// ExtF80RoundToInt would round it; read off the bits. Precondition: x is
// zero or a normal value with 0 < x < 2^64.
std::uint64_t RoundToInteger(ExtF80 x) {
  if (ExtF80IsZero(x)) return 0;
  const int point = ExtF80Exp(x) - kExtF80Bias;  // x = signif * 2^(point - 63)
  if (point >= 63) return x.signif;
  if (point < -1) return 0;  // below one half
  const int shift = 63 - point;
  const std::uint64_t whole = shift == 64 ? 0 : x.signif >> shift;
  const std::uint64_t rest = shift == 64 ? x.signif : x.signif << (64 - shift);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  return whole + (rest > kHalf || (rest == kHalf && (whole & 1) != 0) ? 1 : 0);
}

// Two decimal digits per entry, "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v with exactly `width` decimal digits ending at `end`, which v must
// fit; no locale is consulted.
void WriteDecimal(std::uint64_t v, char* end, int width) {
  for (; width >= 2; width -= 2) {
    const char* pair = kDigitPairs + 2 * (v % 100);
    v /= 100;
    *--end = pair[1];
    *--end = pair[0];
  }
  if (width == 1) *--end = static_cast<char>('0' + v);
}

int DecimalWidth(std::uint64_t v) {
  int width = 1;
  for (; v >= 10; v /= 10) ++width;
  return width;
}

char* Append(char* out, const char* from, int count) { return std::copy_n(from, count, out); }
char* AppendZeros(char* out, int count) { return std::fill_n(out, count, '0'); }

}  // namespace

std::size_t FormatNumber(Real x, int precision, char separator,
                         std::span<char, kMaxNumberTextLength> out) {
  precision = std::clamp(precision, 2, kDigits);
  char* p = out.data();
  if (x.IsZero()) {
    *p = '0';
    return 1;
  }

  // |x| is about 0.d1d2... * 10^e. The multiplier 19728 / 65536 is log10(2)
  // close enough that the floor is exact for every binary exponent of a Real;
  // >> floors negative products as well.
  const int e2 = x.BiasedExponent() - Real::kExponentBias;
  int e = ((e2 * 19728) >> 16) + 1;

  // The value lies between 10^17 and 2 * 10^18, so every integer here fits 64
  // bits and both roundings to an integer can be read off the bits.
  const ExtF80 magnitude = ExtF80Abs(LoadReal(x));
  std::uint64_t y = RoundToInteger(detail::ScaleByPowerOfTen(magnitude, kDigits - e));
  if (y >= kTenTo18) {
    y = RoundToInteger(ExtF80Div(Ui64ToExtF80(y), I64ToExtF80(10)));
    ++e;
  }
  char digits[20];
  int count = std::max(kDigits, DecimalWidth(y));
  WriteDecimal(y, digits + count, count);

  if (precision < kDigits) {
    const bool round_up = digits[precision] >= '5';
    count = precision;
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
  while (count > 0 && digits[count - 1] == '0') --count;

  if (x.Sign()) *p++ = '-';
  if (e >= -3 && e <= precision) {
    if (e > 0) {
      p = Append(p, digits, std::min(count, e));
      if (count < e) p = AppendZeros(p, e - count);
      if (count > e) {
        *p++ = separator;
        p = Append(p, digits + e, count - e);
      }
    } else {
      *p++ = '0';
      *p++ = separator;
      p = AppendZeros(p, -e);
      p = Append(p, digits, count);
    }
  } else {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = separator;
      p = Append(p, digits + 1, count - 1);
    }
    *p++ = 'E';
    if (e - 1 < 0) *p++ = '-';
    const auto exponent = static_cast<std::uint64_t>(e - 1 < 0 ? 1 - e : e - 1);
    const int width = DecimalWidth(exponent);
    WriteDecimal(exponent, p + width, width);
    p += width;
  }
  return static_cast<std::size_t>(p - out.data());
}

std::string FormatNumber(Real x, int precision, char separator) {
  std::array<char, kMaxNumberTextLength> buffer;
  return std::string(buffer.data(), FormatNumber(x, precision, separator, buffer));
}

}  // namespace tallix
