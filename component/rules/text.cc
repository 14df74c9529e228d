/*
 * Converts between plain bytes and the units of the working text, and carries numbers in and out
 * of it. NumberTextOf turns marks into signs the parser can read, and WriteValue marks a leading
 * '-' on the way back. The conversion loops go block by block, so a cancel can leave them by
 * throwing CancelRequested.
 */
#include "component/rules/text.h"

#include "component/rules/signs.h"
#include "component/rules/stop_check.h"
#include "tallix/numbers.h"

namespace tallix::detail {

Text ToText(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  ForEachBlock(bytes, [&](std::string_view block) {
    for (const char c : block) text.push_back(U(c));
  });
  return text;
}

std::string ToBytes(TextView text) {
  std::string bytes;
  bytes.reserve(text.size());
  ForEachBlock(text, [&](TextView block) {
    for (const Unit u : block) bytes.push_back(RawChar(u));
  });
  return bytes;
}

NumberText NumberTextOf(TextView text) {
  NumberText out;
  out.reserve(text.size() + 1);
  const LeadingSigns signs = ReadLeadingSigns(text);
  // An own sign merges with a typed one before it: '-' then kOwnMinus writes nothing, '+' then
  // kOwnMinus writes '-'.
  if (signs.has_own) {
    if (signs.negative) out.push_back('-');
  } else if (signs.length == 1) {
    out.push_back(static_cast<char>(text[0]));
  }
  ForEachBlock(text.substr(signs.length), [&](TextView block) {
    // "1E", kOwnMinus, "5" becomes "1E~5", so it cannot pass for the number 1E-5.
    for (const Unit u : block) out.push_back(u == kOwnMinus ? '~' : RawChar(u));
  });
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
  // Only the first unit is marked; an exponent's '-' stays typed.
  if (!text.empty() && text[0] == '-') text[0] = kOwnMinus;
  return text;
}

Text ReplaceFirst(TextView S, TextView NewText, TextView OldText) {
  if (OldText.empty() || OldText.size() > S.size()) return Text(S);
  const std::size_t p = S.find(OldText);
  if (p == TextView::npos) return Text(S);
  Text out;
  // The size test above keeps this subtraction from wrapping.
  out.reserve(S.size() - OldText.size() + NewText.size());
  out.append(S.substr(0, p));
  out.append(NewText);
  out.append(S.substr(p + OldText.size()));
  return out;
}

Real LoneNameValue(Real value, bool negative) {
  // Zero returns before the negation, which could make it -0.
  if (value.IsZero()) return Real{};
  return negative ? Negate(value) : value;
}

}  // namespace tallix::detail
