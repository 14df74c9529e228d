#include "component/plain/plain_text.h"

#include <bit>

#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"
#include "component/numbers/scan_number.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/operator_table.h"
#include "component/rules/stop_check.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

// Tokenising a plain text for the compiler: its numbers, names, operators
// and groups, each read once.
namespace tallix::detail {

std::string_view PlainOperandText(std::string_view text, const PlainToken& t) {
  const std::string_view rest = text.substr(t.begin);
  if (t.kind == PlainToken::Kind::kNumber) return rest.substr(0, NumberReach(rest));
  std::size_t length = 0;
  while (length < rest.size() && IsNameChar(rest[length])) ++length;
  return rest.substr(0, length);
}

std::uint32_t PlainCompileNotes::IndexOf(std::string_view name) {
  const auto count = static_cast<std::uint32_t>(names_.size());
  std::uint32_t i = 0;
  if (count <= kLookedAt) {
    while (i < count && names_[i] != name) ++i;
    if (i == count && count == kLookedAt) {
      index_.emplace();
      for (std::uint32_t k = 0; k < count; ++k) index_->emplace(names_[k], k);
      index_->emplace(name, count);
    }
  } else {
    i = index_->emplace(name, count).first->second;
  }
  if (i == count) names_.emplace_back(name);
  return i;
}

namespace {
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }
// Fibonacci hashing: the high bits of the product mix every bit of the value.
std::size_t Slot(double value, std::size_t mask) {
  return static_cast<std::size_t>((Bits(value) * 0x9E3779B97F4A7C15u) >> 32) & mask;
}
}  // namespace

std::uint32_t PlainCompileNotes::AddValue(double value) {
  const auto count = static_cast<std::uint32_t>(values_.size());
  if (value_table_.empty()) {  // the first value past those looked at
    values_.push_back(value);
    Rehash();
    return count;
  }
  const std::size_t mask = value_table_.size() - 1;
  std::size_t slot = Slot(value, mask);
  while (value_table_[slot] != 0) {
    const std::uint32_t i = value_table_[slot] - 1;
    if (Bits(values_[i]) == Bits(value)) return i;
    slot = (slot + 1) & mask;
  }
  values_.push_back(value);
  value_table_[slot] = count + 1;
  if (2 * (count + 1) > value_table_.size()) Rehash();
  return count;
}

void PlainCompileNotes::Rehash() {
  std::size_t size = 64;
  while (size < 4 * values_.size()) size *= 2;
  value_table_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::uint32_t i = 0; i < values_.size(); ++i) {
    std::size_t slot = Slot(values_[i], mask);
    while (value_table_[slot] != 0) slot = (slot + 1) & mask;
    value_table_[slot] = i + 1;
  }
}

bool TokenizePlain(std::string_view text, std::vector<PlainToken>& tokens,
                   PlainCompileNotes* notes) {
  tokens.clear();
  // Token indices are 32 bits wide; a text has at most a token a character.
  if (text.size() >= UINT32_MAX) return false;
  // Room for every token at once (a doubling vector would at its peak hold
  // half as much again). The bound of a token a character costs no pass
  // over the text, and only the room the tokens take is touched: the rest
  // of a long text's stays address space, never memory.
  tokens.reserve(text.size() + 1);
  using Kind = PlainToken::Kind;
  std::size_t depth = 0;
  bool structured = false;
  char previous_operator = 0;  // 0 at the start of the text or a group
  char operator_next = 0;      // for the next operand or '('
  bool implicit_next = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  StopCheck* const stop = ThreadStopCheck();
  // Tokens are written where they stay: one built elsewhere and copied in
  // whole would be read back before its byte-wide stores had landed.
  while (true) {
    if (stop != nullptr) stop->Count();
    // An operand, with the operator and the sign before it.
    PlainToken& operand = tokens.emplace_back();
    operand.op = operator_next;
    operand.implicit = implicit_next;
    operator_next = 0;
    implicit_next = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      if (previous_operator != 0 &&
          !TakesSignedOperand(static_cast<unsigned char>(previous_operator))) {
        return false;
      }
      operand.sign = text[i];
      operand.sign_after_operator = previous_operator != 0;
      ++i;
    }
    if (i == n) return false;
    const char c = text[i];
    if (c == '(') {
      operand.kind = Kind::kOpen;
      ++depth;
      ++i;
      structured = true;
      previous_operator = 0;
      continue;
    }
    const std::size_t begin = i;
    if (const ShortWhole whole = ScanShortWhole(text.substr(i)); whole.reach != 0) {
      operand.kind = Kind::kNumber;
      operand.begin = notes != nullptr ? notes->ValueIndex(static_cast<double>(whole.value))
                                       : static_cast<std::uint32_t>(begin);
      i += whole.reach;
    } else if (IsDigit(c) || c == '.') {
      const std::size_t length = NumberReach(text.substr(i));
      if (length == 0) return false;
      const ScanResult scan = ScanNumber(text.substr(i, length));
      if (scan.code != 0) return false;
      operand.kind = Kind::kNumber;
      operand.begin = static_cast<std::uint32_t>(begin);
      try {
        const double value = ToRealDouble(StoreReal(scan.value));
        if (notes != nullptr) operand.begin = notes->ValueIndex(value);
      } catch (const EOverflow&) {
        operand.overflows = true;
      }
      i += length;
    } else if (IsNameStart(c)) {
      while (i < n && IsNameChar(text[i])) ++i;
      operand.kind = Kind::kName;
      operand.begin = notes != nullptr ? notes->IndexOf(text.substr(begin, i - begin))
                                       : static_cast<std::uint32_t>(begin);
    } else {
      return false;
    }

    // What may follow an operand: closing groups, then an operator, the
    // implicit '*' or the end. The operator goes with the token after it.
    while (i < n && text[i] == ')') {
      if (depth == 0) return false;
      --depth;
      tokens.emplace_back().kind = Kind::kClose;
      if (notes != nullptr) notes->Close();
      ++i;
    }
    if (i == n) break;
    const char next = text[i];
    if (IsBinaryOperator(static_cast<unsigned char>(next))) {
      operator_next = next;
      implicit_next = false;
      ++i;
    } else if (ImpliesMultiplication(static_cast<unsigned char>(text[i - 1]),
                                     static_cast<unsigned char>(next))) {
      operator_next = kImpliedOperator;
      implicit_next = true;
    } else {
      return false;
    }
    structured = true;
    previous_operator = operator_next;
  }
  return depth == 0 && structured;
}

}  // namespace tallix::detail
