#ifndef TALLIX_TESTS_NUMBERS_STEP_MODEL_H_
#define TALLIX_TESTS_NUMBERS_STEP_MODEL_H_

// An independent model of the number reader and writer: every extended value
// is an exact dyadic rational held in GMP integers and every operation rounds
// it to 64 significant bits, ties to even, with gradual underflow and overflow
// to infinity, exactly at the steps the library's algorithms prescribe. Nothing
// here calls the library's extended arithmetic or its constants.
#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "component/numbers/ext_f80.h"
#include "tallix/real.h"

namespace tallix::model {

// (-1)^negative * m * 2^e, or an infinity.
struct Value {
  bool negative = false;
  bool infinite = false;
  mpz_class m;
  long e = 0;
};

// Rounds (m + t) * 2^e, where 0 < t < 1 when `inexact` and t = 0 otherwise, to
// the extended format. Only meaningful with `inexact` when m has at least 66
// bits.
Value Round(const mpz_class& m, long e, bool inexact = false);
Value Mul(const Value& a, const Value& b);
Value Div(const Value& a, const Value& b);
// a * 10 + digit for a finite, non-negative a: two roundings.
Value TimesTenPlus(const Value& a, int digit);
Value RoundToIntegral(const Value& a);

Value FromReal(Real r);
Value FromInteger(const mpz_class& i);
ExtF80 ToExtF80(const Value& v);

// The value nearest to 10^n, n >= 0: one rounding of the exact integer.
Value NearestPowerOfTen(int n);

// x * 10^n or x / 10^n as the reader and the writer scale: one reduction by
// the nearest 10^4096 when |n| exceeds 4096, then the binary-split power.
Value ScaleByPowerOfTen(const Value& x, long n);

// The 18 digits and decimal exponent E of the writer's steps 3.1 to 3.4.
struct Digits {
  std::string digits;  // exactly 18 characters
  int exponent = 0;    // |x| is about 0.digits * 10^exponent
};
Digits WriterDigits(Real r);

// The digits of the exact value of r correctly rounded (half up) to 18 places.
Digits CorrectDigits(Real r, int places);

// The writer's steps 3.5 to 5 on given 18 digits: rounding to the precision,
// trailing zeros, layout.
std::string Layout(bool negative, const Digits& d, int precision, char separator);

// The whole writer.
std::string Format(Real r, int precision, char separator);

// A syntactically valid number text in pieces, and its rendering.
struct NumberPieces {
  std::string leading_blanks;
  char sign = 0;  // 0, '+' or '-'
  std::string integer_digits;
  bool point = false;
  std::string fraction_digits;
  bool has_exponent = false;
  char exponent_letter = 'E';
  char exponent_sign = 0;
  bool hexadecimal = false;
  std::string exponent_digits;  // as written
  long exponent = 0;            // its value, |exponent| <= 4998
};
std::string Render(const NumberPieces& p);

// The reader's value steps 7 and 8: code 0 and the value, or the position
// after the text and 0 when the value leaves the extended range.
struct ReadResult {
  int code = 0;
  ExtF80 value;
};
ReadResult Read(const NumberPieces& p);

}  // namespace tallix::model

#endif  // TALLIX_TESTS_NUMBERS_STEP_MODEL_H_
