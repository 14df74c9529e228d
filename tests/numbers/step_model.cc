/*
 * Models the reading and writing of decimal numbers in 80-bit extended arithmetic, with GMP
 * integers in place of floating point. A Value stands for m * 2^e with a separate sign; each
 * operation works out an exact integer result, or a quotient with a remainder flag, and passes it
 * to Round. Read folds digits, scales by a power of ten and packs the result, while Format turns a
 * Real into 18 digits and lays them out. CorrectDigits bypasses the rounded steps and uses exact
 * fractions.
 */
#include "step_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tallix::model {
namespace {

constexpr long kSignificandBits = 64;
// The quantum of the denormals: 2^(1 - 16383 - 63).
constexpr long kMinQuantumExponent = -16445;
// Values from 2^16384 on are beyond the format.
constexpr long kOverflowExponent = 16384;

// GMP reports one digit for zero, so zero needs its own case.
long BitLength(const mpz_class& m) {
  return m == 0 ? 0 : static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2));
}

mpz_class Pow(unsigned long base, unsigned long exponent) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), base, exponent);
  return r;
}

Value Infinity(bool negative) {
  Value v;
  v.negative = negative;
  v.infinite = true;
  return v;
}

// (m * 2^e) compared with 10^k, as -1, 0 or 1; m > 0.
int CompareWithPowerOfTen(const mpz_class& m, long e, long k) {
  mpz_class left = m;
  mpz_class right = 1;
  // Negative powers go to the other side, so both stay integers: 2^-1 against 10^-1 becomes 10
  // against 2.
  if (e >= 0) {
    left <<= e;
  } else {
    right <<= -e;
  }
  if (k >= 0) {
    right *= Pow(10, k);
  } else {
    left *= Pow(10, -k);
  }
  return cmp(left, right) < 0 ? -1 : (left == right ? 0 : 1);
}

// A starting point for the exact searches below, within one of the answer.
long EstimateDecimalExponent(long binary_exponent) {
  return static_cast<long>(std::floor(static_cast<double>(binary_exponent) * 0.30102999566398));
}

}  // namespace

// Rounds to nearest, ties to even, for m >= 0. The inexact flag means the true value lies slightly
// above m * 2^e. The result carries no sign; Mul and Div put it back.
Value Round(const mpz_class& m, long e, bool inexact) {
  Value v;
  if (m == 0 && !inexact) return v;
  // Drops the bits beyond 64, or more where the denormal quantum demands it. For m = 2^64 + 3 and
  // e = 0 the shift is 1: q = 2^63 + 1 with a tie, and being odd it goes up, giving 2^64 + 4.
  long shift = std::max(BitLength(m) - kSignificandBits, kMinQuantumExponent - e);
  mpz_class q = m;
  if (shift > 0) {
    q = m >> shift;
    const mpz_class rest = m - (q << shift);
    const mpz_class half = mpz_class(1) << (shift - 1);
    const int c = cmp(rest, half);
    if (c > 0 || (c == 0 && (inexact || mpz_odd_p(q.get_mpz_t())))) ++q;
    // Rounding up 64 one bits gives 2^64, which halves without loss.
    if (BitLength(q) > kSignificandBits) {
      q >>= 1;
      ++shift;
    }
  } else {
    if (inexact) throw std::logic_error("model: inexact value without guard bits");
    q <<= -shift;  // normalised: 64 bits, or the denormal quantum
  }
  v.e = e + shift;
  v.m = q;
  if (q != 0 && BitLength(q) + v.e > kOverflowExponent) return Infinity(false);
  if (q == 0) v.e = 0;
  return v;
}

Value Mul(const Value& a, const Value& b) {
  const bool negative = a.negative != b.negative;
  if (a.infinite || b.infinite) return Infinity(negative);
  Value v = Round(a.m * b.m, a.e + b.e);
  v.negative = negative;
  return v;
}

Value Div(const Value& a, const Value& b) {
  const bool negative = a.negative != b.negative;
  if (b.infinite || b.m == 0) throw std::logic_error("model: division by zero or infinity");
  if (a.infinite) return Infinity(negative);
  // Gives the quotient at least 128 bits unless a is zero, so Round has bits to drop and can
  // accept the inexact flag.
  const long s = std::max(0L, 2 * kSignificandBits + BitLength(b.m) - BitLength(a.m));
  const mpz_class numerator = a.m << s;
  const mpz_class q = numerator / b.m;
  Value v = Round(q, a.e - b.e - s, q * b.m != numerator);
  v.negative = negative;
  return v;
}

Value TimesTenPlus(const Value& a, int digit) {
  if (a.infinite) return a;
  // The product is rounded before the digit is added, so two roundings can differ from one. From
  // 2^64 - 1 with digit 3, the product ending in 150 becomes 144, and adding 3 leaves 144; a
  // single rounding of 153 would give 160.
  const Value times_ten = Round(a.m * 10, a.e);
  if (times_ten.infinite) return times_ten;
  if (times_ten.e >= 0) return Round((times_ten.m << times_ten.e) + digit, 0);
  return Round(times_ten.m + (mpz_class(digit) << -times_ten.e), times_ten.e);
}

Value RoundToIntegral(const Value& a) {
  if (a.infinite || a.e >= 0) return a;
  const mpz_class q = a.m >> -a.e;
  const mpz_class twice_rest = (a.m - (q << -a.e)) << 1;
  const mpz_class unit = mpz_class(1) << -a.e;
  const int c = cmp(twice_rest, unit);
  Value v = Round(c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t())) ? q + 1 : q, 0);
  v.negative = a.negative;
  return v;
}

Value FromReal(Real r) {
  Value v;
  if (r.IsZero()) return v;
  const auto b = r.Bytes();
  mpz_class fraction = b[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = (fraction << 8) + b[i];
  v.m = (mpz_class(1) << 39) + fraction;
  // Takes off the bias and the 39 fraction bits: exponent byte 129 with a zero fraction gives 2^39
  // * 2^-39 = 1. The 40-bit significand is not normalised, so it must pass through Round before
  // ToExtF80.
  v.e = b[0] - 129 - 39;
  v.negative = (b[5] & 0x80) != 0;
  return v;
}

Value FromInteger(const mpz_class& i) { return Round(i, 0); }

ExtF80 ToExtF80(const Value& v) {
  if (v.infinite) return PackExtF80(v.negative, 0x7FFF, std::uint64_t{1} << 63);
  if (v.m == 0) return PackExtF80(v.negative, 0, 0);
  const long bits = BitLength(v.m);
  int exponent_field = 0;
  if (bits == kSignificandBits) {
    exponent_field = static_cast<int>(v.e + 63 + 16383);
  } else if (v.e != kMinQuantumExponent) {
    throw std::logic_error("model: value not normalised");
  }
  return PackExtF80(v.negative, exponent_field, v.m.get_ui());
}

Value NearestPowerOfTen(int n) { return FromInteger(Pow(10, n)); }

namespace {

// NearestPowerOfTen(8 * 2^k), k = 0..9, computed once.
const Value& BinaryPowerOfTen(long k) {
  static const auto* const kTable = [] {
    auto* table = new std::vector<Value>;
    for (int i = 0; i < 10; ++i) table->push_back(NearestPowerOfTen(8 << i));
    return table;
  }();
  return kTable->at(k);
}

// The exact value of an integral, finite v.
mpz_class IntegerValue(const Value& v) { return v.e >= 0 ? mpz_class(v.m << v.e) : v.m >> -v.e; }

}  // namespace

Value ScaleByPowerOfTen(const Value& x, long n) {
  const bool up = n > 0;
  long magnitude = up ? n : -n;
  Value y = x;
  if (magnitude > 4096) {
    const Value& p = BinaryPowerOfTen(9);
    y = up ? Mul(y, p) : Div(y, p);
    magnitude -= 4096;
  }
  if (magnitude == 0) return y;
  // Builds the remaining power first and applies it to y once; since each product rounds, another
  // order could change the last bit. For n = -4970, y is divided by 10^4096, then 874 = 2 + 8 *
  // 109 makes p from 10^2 and the table entries for the set bits of 109.
  Value p = FromInteger(Pow(10, magnitude % 8));
  for (long k = 0, high = magnitude / 8; high != 0; ++k, high >>= 1) {
    if (high & 1) p = Mul(p, BinaryPowerOfTen(k));
  }
  return up ? Mul(y, p) : Div(y, p);
}

Digits WriterDigits(Real r) {
  Value x = FromReal(r);
  x.negative = false;
  // E - 1 is the largest k with 10^k <= 2^e2, found by search rather than by
  // the library's multiplier.
  const long e2 = r.BiasedExponent() - 129;
  long k = EstimateDecimalExponent(e2);
  while (CompareWithPowerOfTen(1, e2, k) < 0) --k;
  while (CompareWithPowerOfTen(1, e2, k + 1) >= 0) ++k;
  Digits d;
  d.exponent = static_cast<int>(k + 1);
  Value y = RoundToIntegral(ScaleByPowerOfTen(x, 18 - d.exponent));
  // The exponent came from the leading bit alone, so the scaled value can have 19 digits. For 12,
  // 2^3 = 8 gives exponent 1 and 1.2 * 10^18; dividing by ten leaves 18 digits and exponent 2.
  if (CompareWithPowerOfTen(y.m, y.e, 18) >= 0) {
    y = Div(y, FromInteger(10));
    ++d.exponent;
  }
  y = RoundToIntegral(y);
  d.digits = IntegerValue(y).get_str();
  return d;
}

// Needs a nonzero r, since the search for k ends only at a leading digit, and at most 18 places,
// because the result is padded to 18 digits.
Digits CorrectDigits(Real r, int places) {
  Value x = FromReal(r);
  Digits d;
  long k = EstimateDecimalExponent(x.e + BitLength(x.m));  // 10^(k-1) <= |x| < 10^k
  while (CompareWithPowerOfTen(x.m, x.e, k) >= 0) ++k;
  while (CompareWithPowerOfTen(x.m, x.e, k - 1) < 0) --k;
  mpz_class numerator = x.m;
  mpz_class denominator = 1;
  if (x.e >= 0) {
    numerator <<= x.e;
  } else {
    denominator <<= -x.e;
  }
  if (places - k >= 0) {
    numerator *= Pow(10, places - k);
  } else {
    denominator *= Pow(10, k - places);
  }
  mpz_class q = numerator / denominator;
  // Exact ties go up here, not to even as in Round.
  if (2 * (numerator - q * denominator) >= denominator) ++q;
  if (q == Pow(10, places)) {
    q /= 10;
    ++k;
  }
  d.digits = q.get_str() + std::string(18 - places, '0');
  d.exponent = static_cast<int>(k);
  return d;
}

std::string Layout(bool negative, const Digits& d, int precision, char separator) {
  precision = std::clamp(precision, 2, 18);
  int exponent = d.exponent;
  const mpz_class all(d.digits);
  mpz_class kept = all / Pow(10, 18 - precision);
  // Only the first dropped digit decides. At precision 18 nothing is dropped, and the power's
  // exponent would be negative.
  if (precision < 18 && mpz_class(all / Pow(10, 17 - precision)) % 10 >= 5) ++kept;
  if (kept == Pow(10, precision)) {
    // A single 1 is enough, as trailing zeros are stripped anyway.
    kept = 1;
    ++exponent;
  }
  std::string digits = kept.get_str();
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string body;
  const long count = static_cast<long>(digits.size());
  // With digit 5, exponent -3 gives 0.0005 and exponent -4 gives 5E-5.
  if (exponent < -3 || exponent > precision) {
    body = digits.substr(0, 1);
    if (count > 1) body += separator + digits.substr(1);
    body += 'E' + std::to_string(exponent - 1);
  } else if (exponent <= 0) {
    body = "0" + std::string(1, separator) + std::string(-exponent, '0') + digits;
  } else if (count <= exponent) {
    body = digits + std::string(exponent - count, '0');
  } else {
    body = digits.substr(0, exponent) + separator + digits.substr(exponent);
  }
  return (negative ? "-" : "") + body;
}

std::string Format(Real r, int precision, char separator) {
  if (r.IsZero()) return "0";
  return Layout(r.Sign(), WriterDigits(r), precision, separator);
}

std::string Render(const NumberPieces& p) {
  std::string s = p.leading_blanks;
  if (p.sign != 0) s += p.sign;
  s += p.integer_digits;
  if (p.point) s += '.' + p.fraction_digits;
  if (p.has_exponent) {
    s += p.exponent_letter;
    if (p.exponent_sign != 0) s += p.exponent_sign;
    if (p.hexadecimal) s += '$';
    s += p.exponent_digits;
  }
  return s;
}

ReadResult Read(const NumberPieces& p) {
  Value x;
  for (const char c : p.integer_digits + p.fraction_digits) x = TimesTenPlus(x, c - '0');
  // Fraction digits were folded in as integer digits, so their count comes off the exponent:
  // 1.25E3 is 125 with n = 1.
  const long n = (p.has_exponent ? p.exponent : 0) - static_cast<long>(p.fraction_digits.size());
  x = ScaleByPowerOfTen(x, n);
  ReadResult result;
  if (x.infinite) {
    // Overflow is reported as the position just past the whole text, blanks included, and the
    // value keeps its default.
    result.code = static_cast<int>(Render(p).size()) + 1;
    return result;
  }
  x.negative = p.sign == '-';
  result.value = ToExtF80(x);
  return result;
}

}  // namespace tallix::model
