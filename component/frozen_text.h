#ifndef TALLIX_COMPONENT_FROZEN_TEXT_H_
#define TALLIX_COMPONENT_FROZEN_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "component/operators.h"
#include "component/text.h"

namespace tallix::detail {

// Counts over positions that change one at a time (a Fenwick tree).
class PositionCounts {
 public:
  explicit PositionCounts(std::size_t size) : tree_(size + 1, 0) {}
  // Makes room for positions below `size`.
  void Grow(std::size_t size);
  std::size_t Size() const { return tree_.size() - 1; }
  void Add(std::size_t position, int delta);
  // How many counted positions lie before `position`.
  std::size_t Before(std::size_t position) const;
  // The first counted position at or after `position`, or kNone.
  std::size_t FirstFrom(std::size_t position) const;

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  std::vector<std::int32_t> tree_;
};

// The text of a group pass once a group has kept its inside (it failed, or
// had nothing to calculate). The text changes only at its end and where a
// group closes: its '(' goes and the leading signs of its inside combine, or
// a group that calculated gives way to its value. Positions never move; a
// removed unit leaves a gap.
//
// The exponent marks, the scanner after every unit and the operators by
// character and by level are kept up to date, so that what the flat
// reduction of a group's inside looks at first -- whether anything is
// pending, and its first operation -- is found in about the time of the
// units around it, however much the inner groups kept.
class FrozenText {
 public:
  // `text` with its '(' units as gaps; room is made for `capacity` units
  // at first.
  FrozenText(const Text& text, std::size_t capacity);

  // One past the last position.
  std::size_t End() const { return units_.size(); }
  void Append(Unit u);
  // Combines the leading signs of the text from `from` on, as
  // CombineLeadingSigns does with a group's value.
  void CombineLeadingSignsFrom(std::size_t from);
  // The text from `from` on, without its gaps, and its removal.
  Text LiveFrom(std::size_t from) const;
  void EraseFrom(std::size_t from);
  // Whether no unit is left from `from` on.
  bool IsEmptyFrom(std::size_t from) const { return NextLive(from) == kNone; }
  // The text without its gaps.
  Text Live() const;

  // What the flat reduction of the text from `from` on meets first.
  struct FirstOperation {
    bool pending = false;  // HasPendingOperation
    bool found = false;    // an operator the level scan stops at
    Text left;             // the operands, with their exponent signs marked
    Unit op = 0;
    Text right;
  };
  FirstOperation Analyse(std::size_t from) const;

 private:
  struct Head;

  std::size_t NextLive(std::size_t position) const;
  std::size_t PrevLive(std::size_t position) const;  // kNone below 0
  void Erase(std::size_t position);
  void Put(std::size_t position, Unit u);
  // Marks again from the live unit at or after `from`, until a unit at or
  // after `settled` comes out as stored.
  void Remark(std::size_t from, std::size_t settled);
  void Count(std::size_t position, int delta);
  // Adds `delta` for the unit `u` at `position` to the counts of units by
  // kind (sign, digit, number character).
  void CountKinds(std::size_t position, Unit u, int delta);
  // The count of `counts` over [from, end), end kNone for the end.
  std::size_t Between(const PositionCounts& counts, std::size_t from, std::size_t end) const;
  // The unit as the text analysed marks it: as the head has it, or as stored.
  Unit MarkedAt(const Head& head, std::size_t position) const;
  bool ReadsAsNumber(const Head& head, std::size_t from) const;

  static constexpr std::size_t kNone = PositionCounts::kNone;

  Text units_;
  Text marked_;
  std::vector<ExponentScanner> scanner_;  // after each unit
  // The scanner after each unit as if the run it ends began the text: every
  // sign before it read as an operator.
  std::vector<ExponentScanner> run_;
  // A '+' or '-' before a digit that ends a run reading up to an exponent
  // letter: it is an exponent sign exactly when the operator before it is
  // not. A chain of these reads one of two ways, and which depends on where
  // the text is read from; the counts below keep both ways.
  std::vector<bool> chained_;
  std::vector<bool> comparison_sign_;  // a typed sign right after a comparison
  std::vector<bool> live_;
  // Union-find links over the gaps: the next and the previous live unit.
  mutable std::vector<std::size_t> next_;
  mutable std::vector<std::size_t> prev_;
  // Operators by character (in the order of kOperators) and by level, the level
  // ones without the signs after a comparison.
  std::vector<PositionCounts> by_char_;
  std::vector<PositionCounts> by_level_;
  // The chained units by sign ('+', '-'), as stored: read as operators, and
  // read as exponent signs; and the operators that are not chained, where
  // every chain ends.
  std::array<PositionCounts, 2> chained_operators_;
  std::array<PositionCounts, 2> chained_exponent_signs_;
  PositionCounts chain_ends_;
  // The live units that are neither a typed sign nor an own sign, so that
  // an inside of signs alone, which keeps its signs, is known at once.
  PositionCounts non_signs_;
  // The live units that are not digits, to pass over a run of digits; those
  // that no number text holds; the hex letters and the '$' they need.
  PositionCounts non_digits_;
  PositionCounts non_number_;
  PositionCounts hex_letters_;
  PositionCounts dollars_;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_FROZEN_TEXT_H_
