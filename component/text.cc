/*
 * Converts between plain bytes and the unit text of a calculation, and settles the signs in front
 * of a number. ReadOperand reads through NumberTextOf, which folds the signs that ReadLeadingSigns
 * finds, into ParseOperand. WriteValue goes the other way, turning a leading '-' into kOwnMinus.
 * The functions share no state.
 */
#include "component/text.h"

#include "tallix/numbers.h"

namespace tallix::detail {

Text ToText(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  // Without the cast, a signed char holding 0xE9 would widen to 0xFFE9, outside the byte range.
  for (const char c : bytes) text.push_back(static_cast<unsigned char>(c));
  return text;
}

std::string ToBytes(TextView text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const Unit u : text) bytes.push_back(RawChar(u));
  return bytes;
}

LeadingSigns ReadLeadingSigns(TextView text) {
  LeadingSigns signs;
  if (text.size() > 1 && IsTypedSign(text[0])) {
    signs.negative = text[0] == '-';
    signs.length = 1;
  }
  // The size checks keep one unit after the signs. For '-', kOwnMinus, '5' the two cancel:
  // negative is false, length 2.
  if (text.size() > signs.length + 1 && text[signs.length] == kOwnMinus) {
    signs.negative = !signs.negative;
    signs.has_own = true;
    ++signs.length;
  }
  return signs;
}

std::string NumberTextOf(TextView text) {
  std::string out;
  out.reserve(text.size() + 1);
  const LeadingSigns signs = ReadLeadingSigns(text);
  if (signs.has_own) {
    if (signs.negative) out.push_back('-');
  } else if (signs.length == 1) {
    out.push_back(static_cast<char>(text[0]));
  }
  for (std::size_t i = signs.length; i < text.size(); ++i) {
    out.push_back(text[i] == kOwnMinus ? '~' : RawChar(text[i]));
  }
  return out;
}

void ReadOperand(TextView text, Real& v, int& code) { ParseOperand(NumberTextOf(text), v, code); }

bool ReadsAsNumber(TextView text) {
  Real v;
  int code = 0;
  ReadOperand(text, v, code);
  return code == 0;
}

Text WriteValue(Real v, int precision) {
  Text text = ToText(FormatNumber(v, precision, '.'));
  if (!text.empty() && text[0] == '-') text[0] = kOwnMinus;
  return text;
}

Text CombineLeadingSigns(Text value) {
  std::size_t signs = 0;
  bool negative = false;
  while (signs < value.size() && (IsTypedSign(value[signs]) || value[signs] == kOwnMinus)) {
    // Typed and own minuses both flip the result: '-+-' ends positive, '+-' negative.
    if (value[signs] != '+') negative = !negative;
    ++signs;
  }
  if (signs == 0 || signs == value.size() || !CanCarrySigns(value[signs])) return value;
  value.erase(0, signs);
  if (negative) value.insert(value.begin(), kOwnMinus);
  return value;
}

Real Negate(Real r) {
  // Flipping the sign bit would change a zero's bytes.
  if (r.IsZero()) return r;
  auto bytes = r.Bytes();
  bytes[5] ^= Real::kSignMask;
  return Real::FromBytes(bytes);
}

}  // namespace tallix::detail
