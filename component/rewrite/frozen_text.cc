#include "component/rewrite/frozen_text.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>

#include "component/numbers/load_store.h"
#include "component/numbers/scan_number.h"
#include "component/rewrite/read_number.h"
#include "component/rules/flat_order.h"
#include "component/rules/level_scan.h"
#include "component/rules/pending_operation.h"
#include "component/rules/stop_check.h"
#include "tallix/numbers.h"

// The text of a group pass once a group has kept its inside: positions that
// never move, and what the flat reduction of a group looks at first, kept up
// to date as groups close.
namespace tallix::detail {
namespace {

bool IsHexLetter(Unit u) { return IsByte(u) && IsHexLetterDigit(static_cast<char>(u)); }

// Whether `u` may stand in a number's text: what ScanNumber can accept, and
// the marks, which read as signs.
bool IsNumberUnit(Unit u) {
  if (u == kOwnMinus || u == kExpPlus || u == kExpMinus) return true;
  return IsByte(u) && CanStandInNumber(static_cast<char>(u));
}

// A chained unit read the other way.
Unit Flipped(Unit m) {
  switch (m) {
    case U('+'):
      return kExpPlus;
    case U('-'):
      return kExpMinus;
    case kExpPlus:
      return U('+');
    case kExpMinus:
      return U('-');
    default:
      return m;
  }
}

std::size_t SignIndex(Unit m) { return m == '-' || m == kExpMinus ? 1 : 0; }

// The head reads the units whose index the rules tell apart (kFurtherIn and
// below) and at least one more, so that every unit past it stands further
// in, where the rules read the text as stored; each unit past the head is
// given the index kFar, which reads as every index from kFurtherIn on does.
constexpr std::size_t kHeadLength = kFurtherIn + 1;
constexpr std::size_t kFar = static_cast<std::size_t>(-1) / 2;
static_assert(kFar >= kHeadLength);

// A debug build checks each analysis against a reading from scratch when
// the text from its start is at most this long.
[[maybe_unused]] constexpr std::size_t kCheckedLength = 4096;

}  // namespace

std::size_t FrozenText::Head::IndexOf(std::size_t p) const {
  if (end != kNone && p >= end) return kFar;
  return static_cast<std::size_t>(std::lower_bound(position.begin(), position.end(), p) -
                                  position.begin());
}

// The live units as the head of an analysed text marks them.
struct FrozenText::LiveView {
  enum : std::size_t { kNone = FrozenText::kNone };
  const FrozenText& t;
  const Head& head;
  std::size_t from;
  Unit At(std::size_t q) const { return t.MarkedAt(head, q); }
  std::size_t Next(std::size_t q) const { return t.NextLive(q + 1); }
  std::size_t Prev(std::size_t q) const { return q == 0 ? kNone : t.PrevLive(q - 1); }
  std::size_t First() const { return t.NextLive(from); }
  std::size_t IndexOf(std::size_t q) const { return head.IndexOf(q); }
  std::size_t NextPastDigits(std::size_t q) const {
    const std::size_t next = Next(q);
    return next != kNone && IsDigitUnit(t.units_[next]) ? t.non_digits_.FirstFrom(next) : next;
  }
  std::size_t PrevPastDigits(std::size_t q) const {
    const std::size_t prev = Prev(q);
    return prev != kNone && IsDigitUnit(t.units_[prev]) ? t.non_digits_.LastBefore(prev) : prev;
  }
};

FrozenText::FrozenText(const Text& text, std::size_t capacity)
    : live_(capacity),
      by_char_(kOperators.size(), PositionSet(capacity)),
      by_level_(kHighestLevel - kLowestLevel + 1, PositionSet(capacity)),
      chained_operators_{PositionSet(capacity), PositionSet(capacity)},
      chained_exponent_signs_{PositionSet(capacity), PositionSet(capacity)},
      chain_ends_(capacity),
      non_signs_(capacity),
      non_digits_(capacity),
      non_number_(capacity),
      hex_letters_(capacity),
      dollars_(capacity) {
  units_.reserve(capacity);
  marked_.reserve(capacity);
  scanner_.reserve(capacity);
  run_.reserve(capacity);
  chained_.reserve(capacity);
  comparison_sign_.reserve(capacity);
  StopCheck* const stop = ThreadStopCheck();
  for (const Unit u : text) {
    if (stop != nullptr) stop->Count();
    Append(u);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (stop != nullptr) stop->Count();
    if (text[i] == '(') Erase(i);
  }
}

std::size_t FrozenText::Bytes() const {
  std::size_t bytes = (units_.capacity() + marked_.capacity()) * sizeof(Unit) +
                      (scanner_.capacity() + run_.capacity()) * sizeof(ExponentScanner) +
                      (chained_.capacity() + comparison_sign_.capacity()) / 8;
  for (const PositionSet* set :
       {&live_, &chain_ends_, &non_signs_, &non_digits_, &non_number_, &hex_letters_, &dollars_}) {
    bytes += set->Bytes();
  }
  for (const auto* sets : {&chained_operators_, &chained_exponent_signs_}) {
    for (const PositionSet& set : *sets) bytes += set.Bytes();
  }
  for (const auto* sets : {&by_char_, &by_level_}) {
    for (const PositionSet& set : *sets) bytes += set.Bytes();
  }
  return bytes;
}

std::size_t FrozenText::NextLive(std::size_t position) const {
  return position >= End() ? kNone : live_.FirstFrom(position);
}

std::size_t FrozenText::PrevLive(std::size_t position) const {
  if (position == kNone) return kNone;
  return live_.LastBefore(std::min(position, End() - 1) + 1);
}

void FrozenText::Count(std::size_t position, int delta) {
  const Unit m = marked_[position];
  if (chained_[position]) {
    auto& counts = IsOperatorUnit(m) ? chained_operators_ : chained_exponent_signs_;
    counts[SignIndex(m)].Add(position, delta);
  } else if (IsOperatorUnit(m)) {
    chain_ends_.Add(position, delta);
  }
  if (!IsOperatorUnit(m)) return;
  by_char_[OperatorIndex(m)].Add(position, delta);
  const int level = OperatorLevel(m);
  if (level == kSignLevel && comparison_sign_[position]) return;
  by_level_[static_cast<std::size_t>(level - kLowestLevel)].Add(position, delta);
}

void FrozenText::Remark(std::size_t from, std::size_t settled) {
  std::size_t i = NextLive(from);
  if (i == kNone) return;
  const std::size_t before = i == 0 ? kNone : PrevLive(i - 1);
  ExponentScanner scanner = before == kNone ? ExponentScanner{} : scanner_[before];
  ExponentScanner run = before == kNone ? ExponentScanner{} : run_[before];
  Unit previous = before == kNone ? Unit{0} : units_[before];
  StopCheck* const stop = ThreadStopCheck();
  while (i != kNone) {
    if (stop != nullptr) stop->Count();
    const std::size_t next = NextLive(i + 1);
    const Unit next_unit = next == kNone ? Unit{0} : units_[next];
    ExponentScanner after = scanner;
    const Unit m = after.Feed(units_[i], next_unit);
    ExponentScanner run_after = run;
    run_after.Feed(units_[i], Unit{0});
    const bool chained = run.TakesExponentSign(units_[i], next_unit);
    // As stored, for a unit past the first two of any text read from here;
    // the head reads those again.
    const bool comparison_sign = IsComparisonSign(m, previous, kFurtherIn);
    if (i >= settled && m == marked_[i] && after == scanner_[i] &&
        comparison_sign == comparison_sign_[i] && run_after == run_[i] && chained == chained_[i]) {
      break;
    }
    Count(i, -1);
    marked_[i] = m;
    scanner_[i] = after;
    run_[i] = run_after;
    chained_[i] = chained;
    comparison_sign_[i] = comparison_sign;
    Count(i, +1);
    scanner = after;
    run = run_after;
    previous = units_[i];
    i = next;
  }
}

void FrozenText::Append(Unit u) {
  const std::size_t position = End();
  if (position == by_char_[0].Size()) {
    for (PositionSet& counts : by_char_) counts.Grow(position + 1);
    for (PositionSet& counts : by_level_) counts.Grow(position + 1);
    for (PositionSet& counts : chained_operators_) counts.Grow(position + 1);
    for (PositionSet& counts : chained_exponent_signs_) counts.Grow(position + 1);
    chain_ends_.Grow(position + 1);
    non_signs_.Grow(position + 1);
    non_digits_.Grow(position + 1);
    non_number_.Grow(position + 1);
    hex_letters_.Grow(position + 1);
    dollars_.Grow(position + 1);
    live_.Grow(position + 1);
  }
  units_.push_back(u);
  marked_.push_back(Unit{0});
  scanner_.emplace_back();
  run_.emplace_back();
  chained_.push_back(false);
  comparison_sign_.push_back(false);
  live_.Add(position, +1);
  CountKinds(position, u, +1);
  const std::size_t before = position == 0 ? kNone : PrevLive(position - 1);
  // The unit before may change: its exponent sign depends on what follows.
  Remark(before == kNone ? position : before, position + 1);
}

void FrozenText::CountKinds(std::size_t position, Unit u, int delta) {
  if (!IsLeadingSign(u)) non_signs_.Add(position, delta);
  if (!IsDigitUnit(u)) non_digits_.Add(position, delta);
  if (!IsNumberUnit(u)) non_number_.Add(position, delta);
  if (IsHexLetter(u)) hex_letters_.Add(position, delta);
  if (u == '$') dollars_.Add(position, delta);
}

std::size_t FrozenText::Between(const PositionSet& counts, std::size_t from,
                                std::size_t end) const {
  return counts.Before(end == kNone ? End() : end) - counts.Before(from);
}

void FrozenText::Touch(std::size_t position) {
  for (NumberReading& r : readings_) {
    if (r.from != kNone && position >= r.from && position < r.to) r = NumberReading{};
  }
}

void FrozenText::Erase(std::size_t position) {
  Touch(position);
  Count(position, -1);
  CountKinds(position, units_[position], -1);
  marked_[position] = Unit{0};
  chained_[position] = false;
  live_.Add(position, -1);
  const std::size_t before = PrevLive(position);
  Remark(before == kNone ? position : before, position + 1);
}

void FrozenText::Put(std::size_t position, Unit u) {
  if (units_[position] == u) return;
  Touch(position);
  CountKinds(position, units_[position], -1);
  CountKinds(position, u, +1);
  units_[position] = u;
  const std::size_t before = position == 0 ? kNone : PrevLive(position - 1);
  Remark(before == kNone ? position : before, position + 1);
}

void FrozenText::CombineLeadingSignsFrom(std::size_t from) {
  // The live units from `from` to the first that is no sign. Signs alone, or
  // before an operator, are not walked; otherwise all but one go, so walking
  // them costs what they take.
  struct FrozenSigns {
    FrozenText& text;
    std::size_t from;
    std::size_t carrier = kNone;
    std::vector<std::size_t> signs{};
    bool Carrier(Unit& u) {
      carrier = text.non_signs_.FirstFrom(from);
      if (carrier == kNone) return false;
      u = text.units_[carrier];
      return true;
    }
    bool NextSign(Unit& u) {
      const std::size_t i = text.NextLive(signs.empty() ? from : signs.back() + 1);
      if (i == carrier) return false;
      signs.push_back(i);
      u = text.units_[i];
      return true;
    }
    void SetOwnSign(bool minus) {
      for (std::size_t k = 0; k + 1 < signs.size(); ++k) text.Erase(signs[k]);
      if (minus) {
        text.Put(signs.back(), kOwnMinus);
      } else {
        text.Erase(signs.back());
      }
    }
  } view{*this, from};
  CombineLeadingSignsIn(view);
}

Text FrozenText::LiveFrom(std::size_t from) const {
  Text text;
  for (std::size_t i = NextLive(from); i != kNone; i = NextLive(i + 1)) text.push_back(units_[i]);
  return text;
}

void FrozenText::EraseFrom(std::size_t from) {
  // From the end, so that each removal leaves nothing after it to mark again.
  for (std::size_t i = PrevLive(End() - 1); i != kNone && i >= from; i = PrevLive(i - 1)) {
    Erase(i);
    if (i == 0) break;
  }
  if (from >= End()) return;
  // Only gaps are left from `from` on, counted nowhere: their positions go
  // to what is appended next, so that a text whose groups give way to their
  // values reuses the positions of the insides. A reading that reaches into
  // them would meet other units there.
  units_.resize(from);
  marked_.resize(from);
  scanner_.resize(from);
  run_.resize(from);
  chained_.resize(from);
  comparison_sign_.resize(from);
  for (NumberReading& r : readings_) {
    if (r.from != kNone && r.to > from) r = NumberReading{};
  }
}

Text FrozenText::Live() const {
  Text text;
  text.reserve(units_.size());
  for (std::size_t i = 0; i < units_.size(); ++i) {
    if (live_.Contains(i)) text.push_back(units_[i]);
  }
  return text;
}

Unit FrozenText::MarkedAt(const Head& head, std::size_t position) const {
  if (head.end == kNone || position < head.end) {
    // A unit the head passed over in a run of digits is a digit as stored.
    const auto at = std::lower_bound(head.position.begin(), head.position.end(), position);
    if (at != head.position.end() && *at == position) {
      return head.marked[static_cast<std::size_t>(at - head.position.begin())];
    }
    return marked_[position];
  }
  const bool in_chain = head.flipped && (head.chain_end == kNone || position < head.chain_end);
  return in_chain && chained_[position] ? Flipped(marked_[position]) : marked_[position];
}

FrozenText::Head FrozenText::ReadHead(std::size_t from) const {
  Head head;
  ExponentScanner scanner;
  Unit previous{};
  std::size_t i = NextLive(from);
  for (std::size_t k = 0; i != kNone; ++k) {
    const bool further_in = k >= kHeadLength;
    if (further_in && IsDigitUnit(units_[i]) && scanner.KeepsStateOnDigits()) {
      // The digits read as they stand and leave the scanner as it is.
      i = non_digits_.FirstFrom(i);
      previous = U('0');
      continue;
    }
    const std::size_t next = NextLive(i + 1);
    ExponentScanner after = scanner;
    const Unit m = after.Feed(units_[i], next == kNone ? Unit{0} : units_[next]);
    const bool comparison_sign = IsComparisonSign(m, previous, k);
    if (further_in && m == marked_[i] && after == scanner_[i] &&
        comparison_sign == comparison_sign_[i]) {
      break;  // from here on the text reads as stored
    }
    head.position.push_back(i);
    head.marked.push_back(m);
    scanner = after;
    previous = units_[i];
    i = next;
    if (further_in && chained_[head.position.back()] && m != marked_[head.position.back()]) {
      // Read the other way at a chained unit, the text goes on the other
      // way until its chain ends, and as stored after that.
      head.flipped = true;
      break;
    }
  }
  head.end = i;
  if (head.flipped && i != kNone) head.chain_end = chain_ends_.FirstFrom(i);
  return head;
}

FrozenText::OperatorCounts FrozenText::CountOperators(const Head& head, std::size_t from) const {
  OperatorCounts count{};
  for (std::size_t c = 0; c < count.size(); ++c) count[c] = Between(by_char_[c], from, kNone);
  // The head as the text alone marks it.
  for (std::size_t k = 0; k < head.marked.size(); ++k) {
    const Unit stored = marked_[head.position[k]];
    if (IsOperatorUnit(stored)) --count[OperatorIndex(stored)];
    if (IsOperatorUnit(head.marked[k])) ++count[OperatorIndex(head.marked[k])];
  }
  // The chain read the other way: its operators are exponent signs, and
  // its exponent signs operators.
  if (head.flipped && head.end != kNone) {
    for (const char sign : {'+', '-'}) {
      const std::size_t s = SignIndex(static_cast<Unit>(sign));
      std::size_t& n = count[OperatorIndex(static_cast<unsigned char>(sign))];
      n -= Between(chained_operators_[s], head.end, head.chain_end);
      n += Between(chained_exponent_signs_[s], head.end, head.chain_end);
    }
  }
  return count;
}

bool FrozenText::HasPendingOperationFrom(const Head& head, std::size_t from,
                                         const OperatorCounts& count) const {
  struct View {
    const FrozenText& t;
    const Head& head;
    std::size_t from;
    const OperatorCounts& count;
    bool Empty() const { return false; }
    bool ReadsAsNumber() const { return t.ReadsAsNumber(Span{from, kNone}); }
    Unit First() const { return head.marked[0]; }
    Unit Second() const { return head.marked.size() > 1 ? head.marked[1] : Unit{0}; }
    Unit Last() const { return t.MarkedAt(head, t.PrevLive(t.End() - 1)); }
    std::size_t Count(char op) const {
      return count[OperatorIndex(static_cast<unsigned char>(op))];
    }
    Unit AfterFirstBang() const {
      const std::size_t bang = t.by_char_[OperatorIndex(kPostfixOperator)].FirstFrom(from);
      const std::size_t after = t.NextLive(bang + 1);
      return after == kNone ? Unit{0} : t.MarkedAt(head, after);
    }
  } view{*this, head, from, count};
  return HasPendingOperationIn(view);
}

std::size_t FrozenText::FindFirstOperator(const Head& head, const OperatorCounts& count) const {
  // The first operator of the highest level present, from the second unit
  // on: in the head as it reads, then past it from the counts.
  LevelSet levels;
  for (std::size_t c = 0; c < count.size(); ++c) {
    if (count[c] != 0) levels.Add(static_cast<unsigned char>(kOperators[c].symbol));
  }
  return FirstInFlatOrder(levels.Starting(), kNone, [&](int level) {
    for (std::size_t k = 1; k < head.marked.size(); ++k) {
      if (IsOperatorOfLevel(head.marked[k], head.marked[k - 1], k, level)) {
        return head.position[k];
      }
    }
    if (head.end == kNone) return kNone;
    std::size_t from_stored = head.end;
    if (level == kSignLevel && head.flipped) {
      // In the chain read the other way, its operators are the units
      // stored as exponent signs; it holds no operator of another level.
      std::size_t p = std::min(chained_exponent_signs_[0].FirstFrom(head.end),
                               chained_exponent_signs_[1].FirstFrom(head.end));
      if (p != kNone && (head.chain_end == kNone || p < head.chain_end)) return p;
      from_stored = head.chain_end;
    }
    if (from_stored == kNone) return kNone;
    return by_level_[static_cast<std::size_t>(level - kLowestLevel)].FirstFrom(from_stored);
  });
}

FrozenText::FirstOperation FrozenText::Analyse(std::size_t from) const {
  FirstOperation result;
  Head head = ReadHead(from);
  if (head.marked.empty()) return result;
  const OperatorCounts count = CountOperators(head, from);
  CheckReading(head, from, count);
  if (!HasPendingOperationFrom(head, from, count)) return result;
  result.pending = true;
  const std::size_t p = FindFirstOperator(head, count);
  if (p == kNone) return result;
  result.found = true;
  result.op = MarkedAt(head, p);
  result.from = from;
  result.at = p;
  result.head = std::move(head);
  return result;
}

void FrozenText::CheckReading([[maybe_unused]] const Head& head, [[maybe_unused]] std::size_t from,
                              [[maybe_unused]] const OperatorCounts& count) const {
#ifndef NDEBUG
  // The chain invariant and the counts, against the text from `from` read
  // alone, unit by unit. Only near the end of the text, so that a debug
  // build stays linear.
  if (End() - from > kCheckedLength) return;
  ExponentScanner scanner;
  OperatorCounts alone{};
  for (std::size_t i = NextLive(from); i != kNone;) {
    const std::size_t next = NextLive(i + 1);
    const Unit m = scanner.Feed(units_[i], next == kNone ? Unit{0} : units_[next]);
    assert(MarkedAt(head, i) == m);
    if (IsOperatorUnit(m)) ++alone[OperatorIndex(m)];
    i = next;
  }
  assert(alone == count);
#endif
}

FrozenText::Span FrozenText::LeftOperand(const FirstOperation& first) const {
  return {OperationStart(LiveView{*this, first.head, first.from}, first.at), first.at};
}

FrozenText::Span FrozenText::RightOperand(const FirstOperation& first) const {
  return {first.at + 1, OperationEnd(LiveView{*this, first.head, first.from}, first.at)};
}

Text FrozenText::UnitsIn(Span span) const {
  Text text;
  for (std::size_t i = NextLive(span.from); i != kNone && i < span.to; i = NextLive(i + 1)) {
    text.push_back(units_[i]);
  }
  return text;
}

bool FrozenText::ReadsAsNumber(Span span) const {
  const std::size_t to = span.to == kNone ? End() : span.to;
  const std::size_t first = NextLive(span.from);
  if (first == kNone || first >= to) return true;
  // A unit that no number holds, or a hex letter without the '$' before it.
  if (non_number_.FirstFrom(span.from) < to) return false;
  if (hex_letters_.FirstFrom(span.from) < to && dollars_.FirstFrom(span.from) >= to) return false;
  // The leading signs must come to at most one sign of the number (four or
  // more leave two), and what follows them must start as a number does.
  const std::size_t body = non_signs_.FirstFrom(span.from);
  if (body >= to) return false;
  Text lead;
  for (std::size_t i = first; i != body && lead.size() < 4; i = NextLive(i + 1)) {
    lead.push_back(units_[i]);
  }
  if (lead.size() == 4) return false;
  lead.push_back(units_[body]);
  NumberText sign = NumberTextOf(lead);
  sign.pop_back();
  if (sign.size() > 1 || sign == "~") return false;
  if (units_[body] == ' ') return tallix::detail::ReadsAsNumber(UnitsIn(span));
  if (!(IsDigitUnit(units_[body]) || units_[body] == '.')) return false;

  // The units from `body` on read alike after no sign or one sign.
  NumberReading* reading = nullptr;
  for (NumberReading& r : readings_) {
    if (r.from == body && r.to == to) reading = &r;
  }
  if (reading == nullptr) {
    reading = &readings_[next_reading_];
    next_reading_ = (next_reading_ + 1) % readings_.size();
    *reading = {body, to, ReadPrefixes(body, to)};
  }
  // As ParseOperand: a number beyond the Real range throws.
  StoreReal(reading->scan.value);
  return reading->scan.code == 0;
}

ScanResult FrozenText::ReadPrefixes(std::size_t from, std::size_t to) const {
  struct Units {
    const FrozenText& text;
    std::size_t next;
    std::size_t to;
    bool Done() const { return next == kNone || next >= to; }
    Unit Take() {
      const Unit u = text.units_[next];
      next = text.NextLive(next + 1);
      return u;
    }
  } units{*this, NextLive(from), to};
  return ReadNumberByPrefixes(units);
}

}  // namespace tallix::detail
