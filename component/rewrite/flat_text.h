#ifndef TALLIX_COMPONENT_REWRITE_FLAT_TEXT_H_
#define TALLIX_COMPONENT_REWRITE_FLAT_TEXT_H_

#include <array>
#include <cstddef>
#include <vector>

#include "component/rules/exponent_signs.h"
#include "component/rules/text.h"

namespace tallix::detail {

// The text of a flat reduction, held so that the rewrites of one level cost
// about as much as the units they touch: a cursor splits it into the units
// before it (`done_`) and those from it on (`rest_`, stored last unit first),
// so that the scan, the cut of an operation around the cursor and the write
// of its result are all local. Counts of the operators are kept up to date
// so that the pending-operation test needs no pass over the text.
//
// Exponent signs are marked (kExpPlus, kExpMinus) and are re-examined where
// a rewrite can change them.
class FlatText {
 public:
  explicit FlatText(const MarkedText& marked);

  std::size_t Size() const { return done_.size() + rest_.size(); }
  // 0-based index of the unit under the cursor.
  std::size_t Cursor() const { return done_.size(); }
  bool AtEnd() const { return rest_.empty(); }
  Unit At(std::size_t index) const {
    return index < done_.size() ? done_[index] : rest_[rest_.size() - 1 - (index - done_.size())];
  }
  // The units before the cursor, as one contiguous text.
  const Text& Before() const { return done_; }
  // Whether the text, with its exponent marks shown as signs (the value's
  // own sign stays a mark), may hold `span` at a place before the cursor.
  // `span` starts with an operator character; false means that its first
  // occurrence is not before the cursor.
  bool MayHoldBeforeCursor(TextView span) const;

  void Advance();
  void Rewind();

  // Replaces the units from `start` (at or before the cursor) up to the
  // cursor plus `after_cursor` units by `value`, and leaves the cursor at
  // `start`. `value` is a number text with its own sign as written back.
  void Replace(std::size_t start, std::size_t after_cursor, TextView value);

  // Returns the whole text.
  MarkedText Marked() const;

  // Whether the text still holds an operation, as HasPendingOperation.
  bool HasPendingOperation();

 private:
  void PushDone(Unit u);
  void PopDone();
  void PushRest(Unit u);
  void PopRest();
  void Count(Unit u, int delta);
  void Reexamine(std::size_t value_length);
  bool ReadsAsNumber();

  Text done_;
  Text rest_;
  // Operators outside exponents, by unit.
  std::array<std::size_t, 128> count_{};
  bool HoldsAt(std::size_t index, TextView span) const;

  // Units of done_ by the character they show as, marks shown as signs.
  std::array<std::size_t, 128> shown_before_{};
  // Indices of the '!' in done_ and in rest_ (in rest_'s storage order).
  std::vector<std::size_t> done_bangs_;
  std::vector<std::size_t> rest_bangs_;
  // The text is known not to read as a number while its first
  // `not_number_below_` units stay as they are.
  std::size_t not_number_below_ = 0;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_REWRITE_FLAT_TEXT_H_
