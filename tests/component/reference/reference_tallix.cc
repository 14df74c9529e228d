#include "tests/component/reference/reference_tallix.h"

#include <stdexcept>
#include <string_view>

#include "component/numbers/ext_f80.h"
#include "component/numbers/load_store.h"
#include "component/numbers/scan_number.h"
#include "tallix/exceptions.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"

namespace tallix::testing {
namespace {

using Unit = ReferenceTallix::Unit;
using Text = ReferenceTallix::Text;
constexpr Unit kOwnMinus = ReferenceTallix::kOwnMinus;

// Handed by reference as Accpt to every OnGetVariable call.
thread_local bool VariableAccepted = false;

// A rewrite budget far beyond any text the tests build: a reduction that
// exceeds it is looping, which is a fault to report, not to wait for.
constexpr long kMaxRewrites = 1'000'000;

__extension__ typedef unsigned __int128 Uint128;

Text FromBytes(std::string_view s) {
  Text t;
  t.reserve(s.size());
  for (const char c : s) t.push_back(static_cast<unsigned char>(c));
  return t;
}

// What the host sees of a text: a value's own sign shows as '-'.
std::string ToHost(const Text& t) {
  std::string s;
  s.reserve(t.size());
  for (const Unit u : t) s.push_back(u == kOwnMinus ? '-' : static_cast<char>(u));
  return s;
}

bool IsSign(Unit c) { return c == '+' || c == '-'; }
bool IsDigitUnit(Unit c) { return c >= '0' && c <= '9'; }
bool IsComparison(Unit c) { return c == '<' || c == '>' || c == '='; }

bool IsOperatorChar(Unit c) {
  return c < 256 &&
         std::string_view("+-*/^%!=><").find(static_cast<char>(c)) != std::string_view::npos;
}

int OperatorPrecedence(Unit c) {
  switch (c) {
    case '^':
      return 4;
    case '*':
    case '/':
    case '%':
    case '!':
      return 3;
    case '+':
    case '-':
      return 2;
    case '>':
    case '<':
    case '=':
      return 1;
    default:
      return 0;
  }
}

// Whether the '+' or '-' at t[i] belongs to the exponent of a number: an 'E'
// or 'e' before it, a digit or '$' after it, and before the letter, back to
// the previous operator character or the start, an optional own sign and then
// digits with at most one '.', one digit at least. An exponent sign does not
// count as that previous operator character.
bool IsExponentSign(const Text& t, std::size_t i) {
  if (!IsSign(t[i]) || i < 2 || i + 1 >= t.size()) return false;
  if (t[i - 1] != 'E' && t[i - 1] != 'e') return false;
  if (!IsDigitUnit(t[i + 1]) && t[i + 1] != '$') return false;
  std::size_t k = i - 1;  // the run of digits ends just before the letter
  int digits = 0;
  int points = 0;
  while (k > 0 && (IsDigitUnit(t[k - 1]) || t[k - 1] == '.')) {
    if (t[k - 1] == '.') {
      ++points;
    } else {
      ++digits;
    }
    --k;
  }
  if (digits == 0 || points > 1) return false;
  if (k > 0 && t[k - 1] == kOwnMinus) --k;
  if (k == 0) return true;
  const Unit boundary = t[k - 1];
  if (!IsOperatorChar(boundary)) return false;
  // An exponent sign as the boundary would put its letter inside the run.
  return !IsExponentSign(t, k - 1);
}

bool IsOperatorAt(const Text& t, std::size_t i) {
  return IsOperatorChar(t[i]) && !IsExponentSign(t, i);
}

// A '+' or '-' typed right after a comparison that is not the first
// character: it is the sign of the operand that follows the comparison.
bool IsComparisonSign(const Text& t, std::size_t i) {
  return i >= 2 && IsSign(t[i]) && IsComparison(t[i - 1]);
}

// An operand: an optional typed sign, then an optional own sign, then the
// body; the signs combine.
struct SignedText {
  bool has_sign = false;
  bool negative = false;
  Text body;
};

SignedText SplitSign(const Text& t) {
  SignedText s;
  std::size_t i = 0;
  if (i < t.size() && IsSign(t[i])) {
    s.has_sign = true;
    s.negative = t[i] == '-';
    ++i;
  }
  if (i < t.size() && t[i] == kOwnMinus) {
    s.has_sign = true;
    s.negative = !s.negative;
    ++i;
  }
  s.body = t.substr(i);
  return s;
}

// The text the number reader gets for t: its signs combined into one typed
// sign. An own sign further inside is never part of a number, so it becomes
// a character that no number holds.
std::string NumberSource(const Text& t) {
  const SignedText s = SplitSign(t);
  std::string out;
  if (s.has_sign) out.push_back(s.negative ? '-' : '+');
  for (const Unit u : s.body) out.push_back(u == kOwnMinus ? '#' : static_cast<char>(u));
  return out;
}

// ParseOperand of t: true and v set when the whole of t is a number. Throws
// EOverflow for a number beyond the Real range.
bool ReadNumber(const Text& t, Real& v) {
  Real read;
  int code = 0;
  tallix::ParseOperand(NumberSource(t), read, code);
  if (code != 0) return false;
  v = read;
  return true;
}

bool IsNumber(const Text& t) {
  Real ignored;
  return ReadNumber(t, ignored);
}

// ParseOperand's value, 0 for a text that is not a number.
Real NumberOrZero(const Text& t) {
  Real v;
  return ReadNumber(t, v) ? v : Real{};
}

Text NumberText(Real v, int precision) { return FromBytes(FormatNumber(v, precision, '.')); }

Real Negated(Real v) { return StoreReal(ExtF80Neg(LoadReal(v))); }

// A value text as it goes back into the expression: its leading signs, typed
// or own, combine into one own sign (odd number of minus signs) or none. A
// text of signs alone, or of signs followed by an operator character, leads
// no value: it goes back as it is, typed.
Text AsWrittenBack(const Text& value) {
  std::size_t i = 0;
  bool negative = false;
  while (i < value.size() && (IsSign(value[i]) || value[i] == kOwnMinus)) {
    if (value[i] != '+') negative = !negative;
    ++i;
  }
  if (i == value.size() || IsOperatorChar(value[i])) return value;
  Text out;
  if (negative) out.push_back(kOwnMinus);
  out.append(value, i);
  return out;
}

Text ReplaceFirst(const Text& s, const Text& new_text, const Text& old_text) {
  if (old_text.empty()) return s;
  const std::size_t p = s.find(old_text);
  if (p == Text::npos) return s;
  return s.substr(0, p) + new_text + s.substr(p + old_text.size());
}

bool Contains(const Text& t, std::string_view pattern) {
  return t.find(FromBytes(pattern)) != Text::npos;
}

bool HasPendingOperation(const Text& t) {
  const ScanResult scan = ScanNumber(NumberSource(t));
  (void)StoreReal(scan.value);  // a number beyond the Real range throws here
  if (scan.code == 0) return false;
  if (t.empty()) return false;
  const std::size_t n = t.size();
  const std::size_t s = IsSign(t[0]) ? 1 : 0;
  // Positions are 1-based in R = t without its leading sign; s and n are t's.
  for (const char op : std::string_view("+-/<>=*^%")) {
    std::size_t p = 0;
    for (std::size_t k = s; k < n; ++k) {
      if (t[k] == static_cast<Unit>(op) && !IsExponentSign(t, k)) {
        p = k - s + 1;
        break;
      }
    }
    if (s < p && p < n) return true;
  }
  const std::size_t bang = t.find(u'!');
  if (bang == Text::npos) return false;
  const std::size_t q = bang + 1;  // 1-based, in t itself
  if (q > s && q == n) return true;
  // A factorial with an operator after it is still to be computed.
  return q > s && q < n && IsOperatorChar(t[q]) && t[q] != '!';
}

// Whether t[i] is an operator of the flat level being scanned.
bool IsLevelOperator(const Text& t, std::size_t i, int level) {
  if (i == 0 || !IsOperatorChar(t[i]) || OperatorPrecedence(t[i]) != level) return false;
  if (IsExponentSign(t, i)) return false;
  return !(level == 2 && IsComparisonSign(t, i));
}

int StartingLevel(const Text& t) {
  if (t.find(u'^') != Text::npos) return 4;
  for (const Unit c : t) {
    if (c == '*' || c == '/' || c == '!' || c == '%') return 3;
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (IsSign(t[i]) && !IsExponentSign(t, i)) return 2;
  }
  return 1;
}

// The whole number nearest to the integral, non-negative x.
Uint128 ToUint128(ExtF80 x) {
  if (ExtF80IsZero(x)) return 0;
  const int shift = ExtF80Exp(x) - kExtF80Bias - 63;
  if (shift >= 0) return static_cast<Uint128>(x.signif) << shift;
  if (shift <= -64) return 0;
  return x.signif >> -shift;
}

// Exact for every value with at most 64 significant bits.
ExtF80 FromUint128(Uint128 v) {
  if (v == 0) return ExtF80{};
  int top = 127;
  while (((v >> top) & 1) == 0) --top;
  const std::uint64_t signif = top <= 63 ? static_cast<std::uint64_t>(v) << (63 - top)
                                         : static_cast<std::uint64_t>(v >> (top - 63));
  return PackExtF80(false, kExtF80Bias + top, signif);
}

const ExtF80 kOne = I64ToExtF80(1);

}  // namespace

std::string ReferenceTallix::StripBlanks(const std::string& s) {
  const char thousands = CurrentRegionalSettings().thousands_separator;
  std::string out;
  for (const char c : s) {
    if (c != ' ' && c != thousands) out.push_back(c);
  }
  return out;
}

bool ReferenceTallix::ParenthesesBalanced(const std::string& s) {
  long depth = 0;
  for (const char c : s) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;  // a ')' that nothing opened
  }
  return depth == 0;
}

void ReferenceTallix::CountWork(std::size_t amount) {
  work_ += amount;
  if (MaxWork != 0 && work_ > MaxWork) throw WorkLimitReached{};
}

void ReferenceTallix::ReportError(int number, const std::string& text) {
  CountWork(text.size() + 1);
  ErrorNumber_ = static_cast<std::int16_t>(number);
  ErrorText_ = text;
  if (OnError) OnError(ErrorNumber_, ErrorText_);
}

void ReferenceTallix::Step(const Text& text) {
  if (!OnStep) return;
  OnStep(ToHost(in_group_ ? group_prefix_ + text + group_suffix_ : text));
}

bool ReferenceTallix::AskHost(const Text& name) {
  VariableAccepted = false;
  if (!OnGetVariable) return false;
  CountWork(name.size() + 1);
  OnGetVariable(ToHost(name), LookupValue_, VariableAccepted);
  return VariableAccepted;
}

void ReferenceTallix::Calculate() {
  work_ = 0;
  in_group_ = false;
  try {
    CalculateSteps();
  } catch (const WorkLimitReached&) {
    ErrorNumber_ = kErrorWorkLimit;
    ErrorText_ = "Work limit exceeded";
    ErrorFlag_ = true;
    Value_ = Real{};
    if (OnError) OnError(ErrorNumber_, ErrorText_);
  }
}

void ReferenceTallix::CalculateSteps() {
  Expression = StripBlanks(Expression);
  const std::string s = Expression;
  ErrorFlag_ = false;
  Value_ = Real{};
  if (!ParenthesesBalanced(s)) {
    ReportError(kErrorUnbalancedParentheses, "Unbalanced parentheses");
    ErrorFlag_ = true;
    Value_ = Real{};
    return;
  }
  if (s.empty()) return;
  const Text r = ReduceExpression(FromBytes(s));
  if (ErrorFlag_) return;
  Real v;
  if (ReadNumber(r, v)) {
    Value_ = v;
    return;
  }
  Value_ = Real{};
  ReportError(kErrorInvalidExpression, "Invalid expression");
  ErrorFlag_ = true;
  Value_ = Real{};
}

ReferenceTallix::Text ReferenceTallix::ReduceExpression(Text text) {
  ErrorFlag_ = false;
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (IsNumber(text)) return text;

  Text prepared;
  for (std::size_t i = 0; i < text.size(); ++i) {
    prepared.push_back(text[i]);
    if (i + 1 < text.size()) {
      const Unit c = text[i];
      const Unit next = text[i + 1];
      if ((c == ')' && (next == '(' || IsDigitUnit(next))) || (IsDigitUnit(c) && next == '(')) {
        prepared.push_back('*');
      }
    }
  }

  if (prepared != text) Step(prepared);
  Text reduced = ReduceParentheses(prepared);
  const Text normalised = NormaliseOperators(reduced);
  if (normalised != reduced) Step(normalised);
  reduced = normalised;

  if (!HasPendingOperation(reduced) && !reduced.empty() && !IsNumber(reduced)) {
    if (!OnGetVariable) return Text{};
    const SignedText sign = SplitSign(reduced);
    const bool signed_name = sign.has_sign && !sign.body.empty();
    const Text name = signed_name ? sign.body : reduced;
    if (AskHost(name)) {
      const Real v = signed_name && sign.negative ? Negated(LookupValue_) : LookupValue_;
      return NumberText(v, 20);
    }
    ReportError(kErrorUnrecognizedVariable, "Unrecognized Variable " + ToHost(name));
    ErrorFlag_ = true;
    Value_ = Real{};
    return Text{};
  }
  if (ErrorFlag_) return Text{};
  return ReduceFlat(reduced);
}

void ReferenceTallix::FoldSigns(Text& text) {
  static const std::string_view kPairs[4][2] = {{"++", "+"}, {"+-", "-"}, {"--", "+"}, {"-+", "-"}};
  auto has_pair = [&] {
    for (const auto& pair : kPairs) {
      if (Contains(text, pair[0])) return true;
    }
    return false;
  };
  while (has_pair()) {
    for (const auto& pair : kPairs)
      text = ReplaceFirst(text, FromBytes(pair[1]), FromBytes(pair[0]));
  }
}

ReferenceTallix::Text ReferenceTallix::ReduceParentheses(Text text) {
  Text work = text;
  FoldSigns(work);
  if (work != text) Step(work);
  if (text.find(u'(') == Text::npos && text.find(u')') == Text::npos) return work;
  while (work.find(u'(') != Text::npos && work.find(u')') != Text::npos) {
    const std::size_t close = work.find(u')');
    const std::size_t open = close == 0 ? Text::npos : work.rfind(u'(', close - 1);
    // Calculate turns away a ')' that nothing opened; this only keeps the
    // loop finite should one ever arrive.
    if (open == Text::npos) break;
    CountWork(1);
    Text group;
    Text value;
    if (close - open == 1) {
      group = FromBytes("()");
      value = FromBytes("0");
    } else {
      group = work.substr(open, close - open + 1);
      const Text inside = work.substr(open + 1, close - open - 1);
      Text copy = inside;
      in_group_ = true;
      group_prefix_ = work.substr(0, open + 1);
      group_suffix_ = work.substr(close);
      value = ReduceFlat(copy);
      in_group_ = false;
      if (ErrorFlag_) value = inside;
    }
    work = ReplaceFirst(work, AsWrittenBack(value), group);
    Step(work);
  }
  return work;
}

ReferenceTallix::Text ReferenceTallix::NormaliseOperators(const Text& text) {
  if (IsNumber(text)) return text;
  static const std::string_view kInvalidPairs[] = {"*)", "^)", "/)", "(*", "(^", "(/", "(!", "()"};
  bool has_invalid_pair = false;
  for (const auto pair : kInvalidPairs) has_invalid_pair = has_invalid_pair || Contains(text, pair);

  Text out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const Unit c = text[i];
    if (i + 1 == n) {
      out.push_back(c);
      ++i;
      continue;
    }
    const Unit next = text[i + 1];
    const bool both_operators = IsOperatorChar(c) && IsOperatorChar(next);
    if ((c == ')' && IsDigitUnit(next)) || (IsDigitUnit(c) && next == '(') ||
        (c == ')' && next == '(')) {
      out.push_back(c);
      out.push_back('*');
      ++i;
    } else if (IsSign(c) && IsSign(next)) {
      out.push_back(c == next ? '+' : '-');
      i += 2;
    } else if (has_invalid_pair) {
      ReportError(kErrorInvalidExpression, "Invalid Expression");
      ErrorFlag_ = true;
      Value_ = Real{};
      return Text{};
    } else if (both_operators && c == '!') {
      // Computed here only when what precedes the '!' is one number; any
      // other factorial is left to the flat reduction.
      if (IsNumber(text.substr(0, i))) {
        out = AsWrittenBack(ApplyOperation(text.substr(0, i + 1)));
      } else {
        out.push_back(c);
      }
      ++i;
    } else if (both_operators && IsSign(next)) {
      out.push_back(c);
      ++i;
    } else if (both_operators) {
      ReportError(kErrorMissingOperator, "Missing Operator");
      ErrorFlag_ = true;
      Value_ = Real{};
      return Text{};
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

bool ReferenceTallix::ResolveOperand(Text& operand, bool is_right) {
  const SignedText sign = SplitSign(operand);
  VariableAccepted = false;
  if (is_right && sign.body.empty()) {
    // A lone sign after the operator: the reduction stops without a report.
    ErrorFlag_ = true;
    Value_ = Real{};
    return false;
  }
  if (AskHost(sign.body)) {
    operand = NumberText(sign.negative ? Negated(LookupValue_) : LookupValue_, 15);
    return true;
  }
  ReportError(kErrorUnrecognizedVariable, "Unrecognized Variable " + ToHost(sign.body));
  ErrorFlag_ = true;
  Value_ = Real{};
  return false;
}

ReferenceTallix::Text ReferenceTallix::ReduceFlat(Text& text) {
  if (!HasPendingOperation(text)) return text;
  Real last;
  long rewrites = 0;
  for (int level = StartingLevel(text); level >= 1; --level) {
    std::size_t i = 0;
    while (i < text.size() && HasPendingOperation(text)) {
      if (!IsLevelOperator(text, i, level)) {
        ++i;
        continue;
      }
      if (++rewrites > kMaxRewrites) throw std::logic_error("reference reduction does not end");
      const std::size_t p = i;
      const Unit op = text[p];
      const std::size_t n = text.size();

      std::size_t left_start = 0;
      for (std::size_t k = p - 1; k >= 1; --k) {
        if (IsOperatorAt(text, k)) {
          left_start = IsSign(op) && IsComparisonSign(text, k) ? k : k + 1;
          break;
        }
      }
      std::size_t right_end = p + 1;  // one past the right operand
      if (p + 1 < n && !(op == '!' && IsOperatorChar(text[p + 1]))) {
        right_end = p + 2;
        while (right_end < n && !IsOperatorAt(text, right_end)) ++right_end;
      }
      const Text span = text.substr(left_start, right_end - left_start);
      Text left = text.substr(left_start, p - left_start);
      const bool left_text_empty = left.empty();
      Text right = op == '!' ? Text{} : text.substr(p + 1, right_end - p - 1);

      if (!left.empty() && !IsNumber(left) && !ResolveOperand(left, false)) return Text{};
      if (!right.empty() && !IsNumber(right) && !ResolveOperand(right, true)) return Text{};

      Text operation = left;
      operation.push_back(op);
      if (op != '!') operation += right.empty() ? NumberText(last, 15) : right;
      const Text result = ApplyOperation(operation);
      if (ErrorFlag_) {
        Value_ = Real{};
        return Text{};
      }
      // With a left operand, the operation's own span is rewritten: now that
      // exponent signs are no operators, an earlier occurrence of the span's
      // text can stand inside an earlier number ('1E-5<1E-'). Without one,
      // the first occurrence is replaced, wherever it is.
      if (!left_text_empty) {
        text = text.substr(0, left_start) + AsWrittenBack(result) + text.substr(right_end);
      } else {
        text = ReplaceFirst(text, AsWrittenBack(result), span);
      }
      last = NumberOrZero(result);
      if (!in_group_ || HasPendingOperation(text)) Step(text);
      i = 0;
    }
  }
  ProcessMessages();
  return NumberText(last, 20);
}

ReferenceTallix::Text ReferenceTallix::ApplyOperation(const Text& operation) {
  if (ErrorFlag_) {
    Value_ = Real{};
    return Text{};
  }
  CountWork(1);
  std::size_t p = Text::npos;
  for (std::size_t k = 1; k < operation.size(); ++k) {
    if (IsOperatorAt(operation, k)) {
      p = k;
      break;
    }
  }
  const Text left_text = p == Text::npos ? operation : operation.substr(0, p);
  const Text right_text = p == Text::npos ? Text{} : operation.substr(p + 1);
  const Real left = NumberOrZero(left_text);
  const Real right = NumberOrZero(right_text);
  const ExtF80 x = LoadReal(left);
  const ExtF80 y = LoadReal(right);
  const Real one = StoreReal(kOne);

  auto overflow = [&] {
    ReportError(kErrorOverflow, "Overflow");
    ErrorFlag_ = true;
    return Text{};
  };
  auto divide_by_zero = [&] {
    ErrorNumber_ = kErrorDivideByZero;
    ErrorText_ = "Divide by Zero";
    ErrorFlag_ = true;
    Value_ = Real{};
    CountWork(ErrorText_.size() + 1);
    if (OnError) OnError(ErrorNumber_, ErrorText_);
    return Text{};
  };

  Real result = left;
  switch (p == Text::npos ? Unit{0} : operation[p]) {
    case '+':
      result = StoreReal(ExtF80Add(x, y));
      break;
    case '-':
      result = StoreReal(ExtF80Sub(x, y));
      break;
    case '*':
      result = StoreReal(ExtF80Mul(x, y));
      break;
    case '=':
      result = ExtF80Eq(x, y) ? one : Real{};
      break;
    case '<':
      result = ExtF80Lt(x, y) ? one : Real{};
      break;
    case '>':
      result = ExtF80Lt(y, x) ? one : Real{};
      break;
    case '/':
      if (right.IsZero()) return divide_by_zero();
      result = StoreReal(ExtF80Div(x, y));
      break;
    case '^': {
      const ExtF80 n = ExtF80RoundToInt(y);
      if (ExtF80IsZero(n)) return FromBytes("1");
      const bool negative = ExtF80Sign(n);
      Uint128 k = ToUint128(ExtF80Abs(n));
      if (k <= 32767) {
        try {
          for (Uint128 i = 1; k > i; ++i) result = StoreReal(ExtF80Mul(LoadReal(result), x));
          if (negative) {
            if (left.IsZero()) return divide_by_zero();
            result = StoreReal(ExtF80Div(kOne, LoadReal(result)));
          }
        } catch (const EOverflow&) {
          return overflow();
        }
      } else {
        if (negative && left.IsZero()) return divide_by_zero();
        const bool odd = (k & 1) != 0;
        ExtF80 power = kOne;
        ExtF80 base = ExtF80Abs(x);
        while (k > 0) {
          if ((k & 1) != 0) power = ExtF80Mul(power, base);
          k >>= 1;
          if (k > 0) base = ExtF80Mul(base, base);
        }
        if (negative) power = ExtF80Div(kOne, power);
        if (ExtF80Sign(x) && odd) power = ExtF80Neg(power);
        try {
          result = StoreReal(power);
        } catch (const EOverflow&) {
          return overflow();
        }
      }
      break;
    }
    case '!': {
      if (left.IsZero()) {
        result = one;
        break;
      }
      const ExtF80 magnitude = ExtF80Abs(x);
      result = StoreReal(magnitude);
      ExtF80 k = ExtF80Sub(ExtF80RoundToInt(magnitude), kOne);
      try {
        while (ExtF80Lt(ExtF80{}, k)) {
          result = StoreReal(ExtF80Mul(LoadReal(result), k));
          k = ExtF80Sub(k, kOne);
        }
      } catch (const EOverflow&) {
        return overflow();
      }
      if (left.Sign()) result = Negated(result);
      break;
    }
    case '%': {
      const ExtF80 d = ExtF80RoundToInt(y);
      const ExtF80 m = ExtF80RoundToInt(x);
      if (ExtF80IsZero(d)) throw EDivByZero();
      // Both are whole numbers of at most 40 significant bits, so the exact
      // remainder has at most 40 as well and every step below is exact.
      const Uint128 remainder = ToUint128(ExtF80Abs(m)) % ToUint128(ExtF80Abs(d));
      ExtF80 r = FromUint128(remainder);
      if (ExtF80Sign(m)) r = ExtF80Neg(r);
      result = StoreReal(r);
      break;
    }
    default:
      break;
  }
  return NumberText(result, 20);
}

}  // namespace tallix::testing
