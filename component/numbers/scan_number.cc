#include "component/numbers/scan_number.h"

#include <cstddef>
#include <cstdint>

#include "component/numbers/powers_of_ten.h"
#include "tallix/numbers.h"

namespace tallix {
namespace {

constexpr int kExponentLimit = 4998;
// A decimal exponent that has reached 2^28 takes no further digit: the
// number ends in failure there, a rule of the number text (the int64_t that
// holds the exponent has room for far more).
constexpr std::int64_t kDecimalExponentCap = 268'435'456;
// Hexadecimal exponents take any number of digits; the value saturates here,
// far outside the accepted range, instead of wrapping around.
constexpr std::int64_t kHexExponentCap = std::int64_t{1} << 40;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Folds digits in as X <- X * 10 + digit with both operations rounded to
// extended precision. While X * 10 + digit stays below 2^64, every value on
// the way is an integer that the 64-bit significand holds exactly, so neither
// rounding changes anything and a plain 64-bit integer gives the same bits;
// from the first digit that would leave that range on, the extended steps
// take over from the converted value.
class DigitAccumulator {
 public:
  void Take(int digit) {
    if (exact_) {
      if (integer_ < kLastExact / 10 ||
          (integer_ == kLastExact / 10 && digit <= static_cast<int>(kLastExact % 10))) {
        integer_ = integer_ * 10 + static_cast<std::uint64_t>(digit);
        return;
      }
      exact_ = false;
      x_ = Ui64ToExtF80(integer_);
    }
    x_ = ExtF80Add(ExtF80Mul(x_, kTen), Ui64ToExtF80(static_cast<std::uint64_t>(digit)));
  }

  ExtF80 Value() const { return exact_ ? Ui64ToExtF80(integer_) : x_; }

 private:
  static constexpr std::uint64_t kLastExact = ~std::uint64_t{0};
  static constexpr ExtF80 kTen = PackExtF80(false, kExtF80Bias + 3, std::uint64_t{0xA} << 60);

  bool exact_ = true;
  std::uint64_t integer_ = 0;
  ExtF80 x_;
};

ScanResult Failure(std::size_t index) { return ScanResult{static_cast<int>(index) + 1, ExtF80{}}; }

// The common shape at once: digits with at most one '.', no blank, sign or
// exponent, at most 19 digits, so that the integer of the digits is below
// 2^64 and reads as the accumulator would fold it. Empty when the text has
// another shape. (The result goes out through a reference: store forwarding,
// bench/ext_f80_bench.cc.)
bool ScanShortDecimal(std::string_view s, ScanResult& result) {
  if (s.empty() || s.size() > 20) return false;
  std::uint64_t integer = 0;
  std::size_t digits = 0;
  std::size_t point = s.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      integer = integer * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
    } else if (c == '.' && point == s.size()) {
      point = i;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 19) return false;
  const auto fraction_digits =
      static_cast<std::int64_t>(point == s.size() ? 0 : s.size() - point - 1);
  result.code = 0;
  result.value = Ui64ToExtF80(integer);
  if (fraction_digits != 0)
    result.value = detail::ScaleByPowerOfTen(result.value, -fraction_digits);
  return true;
}

// The end of the run of decimal digits from i.
std::size_t DigitsEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

}  // namespace

std::size_t NumberReach(std::string_view s) {
  std::size_t i = DigitsEnd(s, 0);
  std::size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction_end = DigitsEnd(s, i + 1);
    digits += fraction_end - i - 1;
    i = fraction_end;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    const std::size_t exponent_end = DigitsEnd(s, k);
    if (exponent_end > k) i = exponent_end;
  }
  return i;
}

ScanResult ScanNumber(std::string_view s) {
  if (ScanResult quick; ScanShortDecimal(s, quick)) return quick;
  // Positions in results are 1-based; i is the 0-based index of the next
  // character.
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return Failure(i);

  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';

  const std::size_t digits_begin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const std::size_t integer_end = i;
  std::size_t fraction_end = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    fraction_end = i;
  }
  if (i == digits_begin) return Failure(i);

  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    if (i < s.size() && s[i] == '$') {
      ++i;
      const std::size_t hex_begin = i;
      for (int d; i < s.size() && (d = HexDigitValue(s[i])) >= 0; ++i) {
        exponent = exponent >= kHexExponentCap ? kHexExponentCap : exponent * 16 + d;
      }
      if (i == hex_begin) return Failure(i);
    } else {
      const std::size_t decimal_begin = i;
      for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (exponent >= kDecimalExponentCap) return Failure(i);
        exponent = exponent * 10 + (s[i] - '0');
      }
      if (i == decimal_begin) return Failure(i);
    }
    if (exponent > kExponentLimit) return Failure(i);
    if (exponent_negative) exponent = -exponent;
  }
  if (i != s.size()) return Failure(i);

  // The value: every digit folded in as X <- X * 10 + digit, then one decimal
  // scaling. The '.' only shifts the scaling.
  DigitAccumulator digits;
  for (std::size_t k = digits_begin; k < fraction_end; ++k) {
    if (k != integer_end) digits.Take(s[k] - '0');
  }
  ExtF80 x = digits.Value();
  const auto fraction_digits =
      static_cast<std::int64_t>(fraction_end > integer_end ? fraction_end - integer_end - 1 : 0);
  x = detail::ScaleByPowerOfTen(x, exponent - fraction_digits);
  if (ExtF80IsSpecial(x)) return Failure(s.size());
  return ScanResult{0, negative ? ExtF80Neg(x) : x};
}

}  // namespace tallix
