// TranslateCommaDecimal: numbers typed with a decimal ',' rewritten for the
// calculator, or refused where the reading would be a guess.
#include "tallix/typed_numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace tallix {
namespace {

// What ends a run of characters: the operators, the parentheses and the
// blank, which the calculator removes.
constexpr std::string_view kRunEnds = "+-*/^%!=><() ";

constexpr char kTypedDecimal = ',';
constexpr char kTypedThousands = '.';
constexpr char kDecimal = '.';
constexpr std::size_t kGroup = 3;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr bool IsSeparator(char c) { return c == kTypedDecimal || c == kTypedThousands; }
constexpr bool EndsRun(char c) { return kRunEnds.find(c) != std::string_view::npos; }

// The parts of a run that starts like a number: the digits with their
// separators, then an exponent if one is complete, then whatever follows.
struct NumberRun {
  std::string_view mantissa;
  std::string_view exponent;  // "E-3", "e$1F"; empty without one
  std::string_view rest;      // empty for a whole number
};

// Returns the length of the exponent at the start of `text`: a letter, an
// optional sign, then decimal digits or '$' and hexadecimal ones, as the
// calculator reads an exponent; 0 when `text` holds no whole one.
std::size_t ExponentLength(std::string_view text) {
  if (text.empty() || (text[0] != 'E' && text[0] != 'e')) return 0;
  std::size_t i = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '$') {
    const std::size_t digits = ++i;
    while (i < text.size() && IsHexDigit(text[i])) ++i;
    return i == digits ? 0 : i;
  }
  const std::size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i == digits ? 0 : i;
}

// Splits the run that starts `text` (with a digit or a separator) and
// returns its length. A sign belongs to the run only as a whole exponent's.
std::size_t SplitRun(std::string_view text, NumberRun& run) {
  std::size_t i = 0;
  while (i < text.size() && (IsDigit(text[i]) || IsSeparator(text[i]))) ++i;
  run.mantissa = text.substr(0, i);
  const std::size_t exponent = ExponentLength(text.substr(i));
  run.exponent = text.substr(i, exponent);
  i += exponent;
  std::size_t end = i;
  while (end < text.size() && !EndsRun(text[end])) ++end;
  run.rest = text.substr(i, end - i);
  return end;
}

// Returns why the thousands '.' of `integer` do not stand between groups of
// three digits after a first group of one to three, or nullopt when they do.
std::optional<std::string> GroupingError(std::string_view integer) {
  if (integer[0] == '0') return "a thousands '.' after a leading 0";
  const std::size_t first = integer.find(kTypedThousands);
  bool grouped = first != 0 && first <= kGroup;
  for (std::size_t dot = first; grouped && dot != std::string_view::npos;) {
    const std::size_t next = integer.find(kTypedThousands, dot + 1);
    grouped = (next == std::string_view::npos ? integer.size() : next) - dot - 1 == kGroup;
    dot = next;
  }
  if (grouped) return std::nullopt;
  return "a '.' separates thousands here: three digits after each, 1 to 3 before the first "
         "(1.234.567,5)";
}

// Appends the calculator's text for `mantissa` to `out`, or returns why it
// is no number as typed.
std::optional<std::string> TranslateMantissa(std::string_view mantissa, std::string& out) {
  if (mantissa.find_first_of("0123456789") == std::string_view::npos) {
    return "a number needs a digit";
  }
  const std::size_t comma = mantissa.find(kTypedDecimal);
  const std::string_view integer = mantissa.substr(0, comma);
  std::string_view fraction;
  if (comma != std::string_view::npos) {
    fraction = mantissa.substr(comma + 1);
    if (fraction.find(kTypedDecimal) != std::string_view::npos) {
      return "a number holds one decimal ',' at most";
    }
    if (fraction.find(kTypedThousands) != std::string_view::npos) {
      return "a '.' after the decimal ','; '.' separates thousands here";
    }
    if (fraction.empty()) return "the decimal ',' needs a digit after it";
  }
  if (integer.find(kTypedThousands) != std::string_view::npos) {
    if (std::optional<std::string> why = GroupingError(integer)) return why;
  }
  for (const char c : integer) {
    if (c != kTypedThousands) out.push_back(c);
  }
  if (comma != std::string_view::npos) {
    out.push_back(kDecimal);
    out.append(fraction);
  }
  return std::nullopt;
}

}  // namespace

TypedText TranslateCommaDecimal(std::string_view typed) {
  TypedText result;
  std::string& out = result.text;
  out.reserve(typed.size());
  std::size_t i = 0;
  while (i < typed.size()) {
    const std::size_t start = i;
    const bool starts_number = IsDigit(typed[i]) || IsSeparator(typed[i]);
    if (!starts_number) {
      // A name or an operator: as typed, up to where a number could start.
      if (EndsRun(typed[i])) {
        out.push_back(typed[i++]);
        continue;
      }
      while (i < typed.size() && !EndsRun(typed[i])) out.push_back(typed[i++]);
      continue;
    }
    NumberRun run;
    i += SplitRun(typed.substr(i), run);
    const std::string_view whole = typed.substr(start, i - start);
    if (whole.find_first_of(",.") == std::string_view::npos) {
      out.append(whole);
      continue;
    }
    std::optional<std::string> why;
    if (!run.rest.empty()) {
      why = "a number cannot run on into '" + std::string(run.rest) + "'";
    } else {
      why = TranslateMantissa(run.mantissa, out);
    }
    if (why) {
      result.text.clear();
      result.position = start + 1;
      result.error = "'" + std::string(whole) + "' at " + std::to_string(start + 1) + ": " + *why;
      return result;
    }
    out.append(run.exponent);
  }
  return result;
}

}  // namespace tallix
