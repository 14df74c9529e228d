#ifndef TALLIX_COMPONENT_NUMBERS_SCAN_NUMBER_H_
#define TALLIX_COMPONENT_NUMBERS_SCAN_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "component/numbers/ext_f80.h"
#include "tallix/real.h"

namespace tallix {

// The result of ScanNumber: code 0 and the value, or the 1-based position at
// which reading failed and the value 0.
struct ScanResult {
  int code = 0;
  ExtF80 value;
};

// Reads the whole of s as a number: leading blanks, one optional sign, digits
// with at most one '.', and an optional exponent 'E'/'e' with an optional sign
// and either decimal digits or '$' and hexadecimal digits (the exponent must
// lie in -4998..4998). Only '.' is a decimal point. Never throws.
//   "7"       -> 0, 7          ""      -> 1
//   "."       -> 0, 0          "+"     -> 2
//   " 7"      -> 0, 7          "7 "    -> 2
//   "2E$A"    -> 0, 2E10       "1.2.3" -> 4
//   "1E4933"  -> 7 (beyond the extended range)
ScanResult ScanNumber(std::string_view s);

// Returns how far the number at the start of s reaches, as ScanNumber reads
// it: digits with at most one '.' (a digit at least), then an exponent 'E'
// or 'e' with an optional sign and decimal digits when such digits follow.
// No blank, sign or '$' exponent is part of it; 0 when no number starts
// there. Whether the exponent lies in range is ScanNumber's to say. Never
// throws.
//   "12+3"     -> 2     ".5"    -> 2     "."  -> 0
//   "1.5E-3*2" -> 6     "2E+x"  -> 1     "E5" -> 0
std::size_t NumberReach(std::string_view s);

// The number at the start of s when it is the common shape of a text, a
// whole number of at most kShortWholeDigits digits that neither '.' nor an
// exponent letter continues: its reach and value; reach 0 for any other
// shape, which NumberReach and ScanNumber read. The value is what
// ScanNumber gives, read without its extended steps.
struct ShortWhole {
  std::size_t reach = 0;
  std::uint64_t value = 0;
};
// 10^12 - 1 < 2^40: every such value is exact in the 40 significant bits of
// a Real, so it stores without rounding too.
inline constexpr std::size_t kShortWholeDigits = 12;
static_assert(999'999'999'999 < std::uint64_t{1} << (Real::kFractionBits + 1));
constexpr ShortWhole ScanShortWhole(std::string_view s) {
  ShortWhole whole;
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (i == kShortWholeDigits) return {};
    whole.value = whole.value * 10 + static_cast<std::uint64_t>(s[i] - '0');
    ++i;
  }
  if (i == 0 || (i < s.size() && (s[i] == '.' || s[i] == 'E' || s[i] == 'e'))) return {};
  whole.reach = i;
  return whole;
}

// Returns whether `c` is a hexadecimal digit that is neither a decimal digit
// nor an exponent letter: a text ScanNumber accepts holds one only in a '$'
// exponent.
constexpr bool IsHexLetterDigit(char c) {
  return (c >= 'A' && c <= 'F' && c != 'E') || (c >= 'a' && c <= 'f' && c != 'e');
}

// Returns whether `c` can stand in a text that ScanNumber accepts: digits,
// '.', an exponent letter, '$', the hexadecimal letters, signs and blanks.
// A text with any other character is no number.
constexpr bool CanStandInNumber(char c) {
  return (c >= '0' && c <= '9') || IsHexLetterDigit(c) || c == '.' || c == 'E' || c == 'e' ||
         c == '$' || c == '+' || c == '-' || c == ' ';
}

}  // namespace tallix

#endif  // TALLIX_COMPONENT_NUMBERS_SCAN_NUMBER_H_
