#include "component/rewrite/flat_text.h"

#include <algorithm>

#include "component/numbers/load_store.h"
#include "component/rewrite/read_number.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/pending_operation.h"
#include "component/rules/stop_check.h"
#include "tallix/numbers.h"

// The text of one flat reduction, as the reduction takes operations out of
// it from the left, level by level.
namespace tallix::detail {

FlatText::FlatText(const MarkedText& text) {
  const Text& marked = text.Units();
  rest_.reserve(marked.size());
  StopCheck* const stop = ThreadStopCheck();
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
    if (stop != nullptr) stop->Count();
    PushRest(*it);
    Count(*it, +1);
  }
}

void FlatText::Count(Unit u, int delta) {
  if (IsOperatorUnit(u)) count_[CodeOf(u)] += static_cast<std::size_t>(delta);
}

namespace {

// The character a unit shows as in the unmarked text; 0 for the value's own
// sign, which stays a mark, and for units beyond ASCII.
unsigned char Shown(Unit u) {
  if (u == kExpPlus || u == kExpMinus) return static_cast<unsigned char>(RawChar(u));
  return CodeOf(u) < 0x80 ? static_cast<unsigned char>(u) : 0;
}

}  // namespace

void FlatText::PushDone(Unit u) {
  if (IsPostfixOperator(u)) done_bangs_.push_back(done_.size());
  ++shown_before_[Shown(u)];
  done_.push_back(u);
}

void FlatText::PopDone() {
  if (IsPostfixOperator(done_.back())) done_bangs_.pop_back();
  --shown_before_[Shown(done_.back())];
  done_.pop_back();
}

void FlatText::PushRest(Unit u) {
  if (IsPostfixOperator(u)) rest_bangs_.push_back(rest_.size());
  rest_.push_back(u);
}

void FlatText::PopRest() {
  if (IsPostfixOperator(rest_.back())) rest_bangs_.pop_back();
  rest_.pop_back();
}

bool FlatText::MayHoldBeforeCursor(TextView span) const {
  const std::size_t candidates = shown_before_[CodeOf(span.front())];
  if (candidates == 0) return false;
  // The scan never stops at the first unit, so an operator there can stay
  // before the cursor for the whole level; it is the one candidate that is
  // cheap to check.
  if (candidates == 1 && Shown(At(0)) == CodeOf(span.front())) return HoldsAt(0, span);
  return true;
}

bool FlatText::HoldsAt(std::size_t index, TextView span) const {
  if (Size() - index < span.size()) return false;
  for (std::size_t k = 0; k < span.size(); ++k) {
    const Unit u = At(index + k);
    const Unit shown = (u == kExpPlus || u == kExpMinus) ? static_cast<Unit>(RawChar(u)) : u;
    if (shown != span[k]) return false;
  }
  return true;
}

void FlatText::Advance() {
  const Unit u = rest_.back();
  PopRest();
  PushDone(u);
}

void FlatText::Rewind() {
  StopCheck* const stop = ThreadStopCheck();
  while (!done_.empty()) {
    if (stop != nullptr) stop->Count();
    const Unit u = done_.back();
    PopDone();
    PushRest(u);
  }
}

void FlatText::Replace(std::size_t start, std::size_t after_cursor, TextView value) {
  if (start < not_number_below_) not_number_below_ = 0;
  while (done_.size() > start) {
    Count(done_.back(), -1);
    PopDone();
  }
  for (std::size_t i = 0; i < after_cursor; ++i) {
    Count(rest_.back(), -1);
    PopRest();
  }
  const MarkedText value_text(Text{value});
  const Text& marked = value_text.Units();
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
    PushRest(*it);
    Count(*it, +1);
  }
  Reexamine(marked.size());
}

void FlatText::Reexamine(std::size_t value_length) {
  // Only the sign just before the value can change its part: it may now be
  // an exponent sign, because a digit follows it. The value's own exponent
  // sign then is an operator, as that exponent is no longer its own.
  if (done_.empty() || rest_.empty() || !IsTypedSign(done_.back())) return;
  if (!QualifiesAsExponentSign(done_, done_.size() - 1, rest_.back())) return;
  const Unit sign = done_.back();
  Count(sign, -1);
  done_.back() = sign == '+' ? kExpPlus : kExpMinus;
  for (std::size_t i = rest_.size() - value_length; i < rest_.size(); ++i) {
    if (rest_[i] == kExpPlus || rest_[i] == kExpMinus) {
      rest_[i] = U(RawChar(rest_[i]));
      Count(rest_[i], +1);
    }
  }
}

MarkedText FlatText::Marked() const {
  Text text = done_;
  text.append(rest_.rbegin(), rest_.rend());
  return MarkedText::AlreadyMarked(std::move(text));
}

bool FlatText::ReadsAsNumber() {
  if (not_number_below_ != 0) return false;
  struct Units {
    const FlatText& text;
    std::size_t next = 0;
    bool Done() const { return next == text.Size(); }
    Unit Take() { return text.At(next++); }
  } units{*this};
  const ScanResult scan = ReadNumberByPrefixes(units);
  if (scan.code == 0) {
    StoreReal(scan.value);  // a number beyond the Real range throws here
    return true;
  }
  // Leading signs may have shortened the plain text by up to two units.
  not_number_below_ = std::min(Size(), static_cast<std::size_t>(scan.code) + 2);
  return false;
}

bool FlatText::HasPendingOperation() {
  // The counts answer for the whole text; the first '!' is the first one
  // before the cursor, or the last one stored of those after it.
  struct View {
    FlatText& t;
    bool Empty() const { return t.Size() == 0; }
    bool ReadsAsNumber() const { return t.ReadsAsNumber(); }
    Unit First() const { return t.At(0); }
    Unit Second() const { return t.Size() > 1 ? t.At(1) : Unit{0}; }
    Unit Last() const { return t.At(t.Size() - 1); }
    std::size_t Count(char op) const { return t.count_[static_cast<unsigned char>(op)]; }
    Unit AfterFirstBang() const {
      const std::size_t bang = !t.done_bangs_.empty()
                                   ? t.done_bangs_.front()
                                   : t.done_.size() + (t.rest_.size() - 1 - t.rest_bangs_.back());
      return bang + 1 < t.Size() ? t.At(bang + 1) : Unit{0};
    }
  } view{*this};
  return HasPendingOperationIn(view);
}

}  // namespace tallix::detail
