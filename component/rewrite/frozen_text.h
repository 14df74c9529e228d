#ifndef TALLIX_COMPONENT_REWRITE_FROZEN_TEXT_H_
#define TALLIX_COMPONENT_REWRITE_FROZEN_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "component/numbers/scan_number.h"
#include "component/rewrite/position_set.h"
#include "component/rules/exponent_signs.h"
#include "component/rules/operator_table.h"
#include "component/rules/signs.h"
#include "component/rules/text.h"

namespace tallix::detail {

// The positions of an operand in a FrozenText: from its first unit to the
// one after it.
struct FrozenSpan {
  std::size_t from;
  std::size_t to;  // FrozenText::kNone: to the end
};

// The text of a group pass once a group has kept its inside (it failed, or
// had nothing to calculate). The text changes only at its end and where a
// group closes: its '(' goes and the leading signs of its inside combine, or
// a group that calculated gives way to its value. Positions never move; a
// removed unit leaves a gap, except that a removed end gives its positions
// to what is appended next, so the positions stay within the length of the
// text and the values written in it.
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

  // The bytes it holds.
  std::size_t Bytes() const;

  // One past the last position.
  std::size_t End() const { return units_.size(); }
  void Append(Unit u);
  // Combines the leading signs of the text from `from` on, as
  // CombineLeadingSigns does with a group's value.
  void CombineLeadingSignsFrom(std::size_t from);
  // The text from `from` on, without its gaps, and its removal (End()
  // becomes at most `from`).
  Text LiveFrom(std::size_t from) const;
  void EraseFrom(std::size_t from);
  // Whether no unit is left from `from` on.
  bool IsEmptyFrom(std::size_t from) const { return NextLive(from) == kNone; }
  // The text without its gaps.
  Text Live() const;

  // The live units at the start of an analysed text, marked as the text alone
  // would mark them, up to the first one that the whole text marks alike.
  struct Head {
    std::vector<std::size_t> position;
    Text marked;
    std::size_t end = PositionSet::kNone;  // the first position past the head
    // Past the head, the chain it ends in reads the other way up to
    // `chain_end` (kNone: to the end of the text).
    bool flipped = false;
    std::size_t chain_end = PositionSet::kNone;

    // Index of a live position in the head, or a far index past it.
    std::size_t IndexOf(std::size_t p) const;
  };

  // What the flat reduction of the text from `from` on meets first.
  struct FirstOperation {
    bool pending = false;  // HasPendingOperation
    bool found = false;    // an operator the level scan stops at
    Unit op{};
    std::size_t from = 0;
    std::size_t at = 0;  // the operator's position
    Head head;
  };
  // Reads the head, counts the operators as the text from `from` reads,
  // asks whether anything is pending, and finds the first operator.
  FirstOperation Analyse(std::size_t from) const;

  // The positions of an operand: from its first unit to the one after it.
  using Span = FrozenSpan;
  // The operands of an operation found, as delimited in the text it was
  // found in (which must not have changed since).
  Span LeftOperand(const FirstOperation& first) const;
  Span RightOperand(const FirstOperation& first) const;
  // The live units of a span, as typed (exponent signs unmarked).
  Text UnitsIn(Span span) const;
  // Whether the units of a span read as a number, as ReadsAsNumber reads
  // their text: true for no unit at all. Every group around a failed one
  // reads the same text or operand again, so what follows the leading signs
  // is read once for as long as it stays as it is.
  bool ReadsAsNumber(Span span) const;

 private:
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
  std::size_t Between(const PositionSet& counts, std::size_t from, std::size_t end) const;
  // The unit as the text analysed marks it: as the head has it, or as stored.
  Unit MarkedAt(const Head& head, std::size_t position) const;

  // The steps of Analyse. The operators by character (in the order of
  // kOperators), as the text from an analysed start reads.
  using OperatorCounts = std::array<std::size_t, kOperators.size()>;
  // The units from `from` on that read otherwise than as stored.
  Head ReadHead(std::size_t from) const;
  OperatorCounts CountOperators(const Head& head, std::size_t from) const;
  // HasPendingOperation of the text from `from`.
  bool HasPendingOperationFrom(const Head& head, std::size_t from,
                               const OperatorCounts& count) const;
  // Where the level scan stops, or kNone.
  std::size_t FindFirstOperator(const Head& head, const OperatorCounts& count) const;
  // In a debug build, asserts the head, the chain read the other way and the
  // counts against the text read alone.
  void CheckReading(const Head& head, std::size_t from, const OperatorCounts& count) const;

  static constexpr std::size_t kNone = PositionSet::kNone;

  struct LiveView;
  // A reading of the units from `from` (after an operand's or a text's
  // leading signs) up to `to`.
  struct NumberReading {
    std::size_t from = kNone;
    std::size_t to = kNone;
    ScanResult scan;
  };
  ScanResult ReadPrefixes(std::size_t from, std::size_t to) const;
  // Forgets the readings that a unit in them changes.
  void Touch(std::size_t position);

  Text units_;
  Text marked_;
  std::vector<ExponentScanner> scanner_;  // after each unit
  // The scanner after each unit as if the run it ends began the text: every
  // sign before it read as an operator.
  std::vector<ExponentScanner> run_;
  // A '+' or '-' before a digit that ends a run reading up to an exponent
  // letter: it is an exponent sign exactly when the operator before it is
  // not. A chain of these reads one of two ways, and which depends on where
  // the text is read from; the counts below keep both ways. Two readings
  // that differ at a chained unit differ at every later one of its chain and
  // nowhere else: after any operator the scanner depends on that unit's mark
  // alone, and an operator that is not chained resets both readings. A debug
  // build asserts this at every analysis of a short text (CheckReading).
  std::vector<bool> chained_;
  std::vector<bool> comparison_sign_;  // a typed sign right after a comparison
  PositionSet live_;
  // Operators by character (in the order of kOperators) and by level, the level
  // ones without the signs after a comparison. Each set holds a position at
  // most once: a unit is counted by what it is and how it is marked.
  std::vector<PositionSet> by_char_;
  std::vector<PositionSet> by_level_;
  // The chained units by sign ('+', '-'), as stored: read as operators, and
  // read as exponent signs; and the operators that are not chained, where
  // every chain ends.
  std::array<PositionSet, 2> chained_operators_;
  std::array<PositionSet, 2> chained_exponent_signs_;
  PositionSet chain_ends_;
  // The live units that are neither a typed sign nor an own sign, so that
  // an inside of signs alone, which keeps its signs, is known at once.
  PositionSet non_signs_;
  // The live units that are not digits, to pass over a run of digits; those
  // that no number text holds; the hex letters and the '$' they need.
  PositionSet non_digits_;
  PositionSet non_number_;
  PositionSet hex_letters_;
  PositionSet dollars_;
  // The last three readings: a group reads its whole text, then its operands.
  mutable std::array<NumberReading, 3> readings_;
  mutable std::size_t next_reading_ = 0;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_REWRITE_FROZEN_TEXT_H_
