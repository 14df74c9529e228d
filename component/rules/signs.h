#ifndef TALLIX_COMPONENT_RULES_SIGNS_H_
#define TALLIX_COMPONENT_RULES_SIGNS_H_

#include <cstddef>

#include "component/rules/operator_table.h"
#include "component/rules/stop_check.h"
#include "component/rules/text.h"

// The rules of signs: how runs of signs fold, which signs lead a value, how
// a group's leading signs combine into its value's own sign, and which sign
// after a comparison goes with the operand after it.
namespace tallix::detail {

// A sign pair stands for one sign: "++" and "--" for '+', "+-" and "-+"
// for '-'.
constexpr char FoldSignPair(Unit a, Unit b) { return a == b ? '+' : '-'; }

// Returns `text` with every maximal run of typed signs folded into one:
// what replacing the pairs "++", "+-", "--", "-+" one at a time comes to, in
// one pass ('-' for an odd number of '-', '+' otherwise).
template <typename String>
String FoldSignRuns(const String& text) {
  String out;
  out.reserve(text.size());
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = 0; i < text.size();) {
    if (stop != nullptr) stop->Count();
    if (!IsTypedSign(static_cast<Unit>(text[i]))) {
      out.push_back(text[i++]);
      continue;
    }
    Unit folded = static_cast<Unit>(text[i++]);
    for (; i < text.size() && IsTypedSign(static_cast<Unit>(text[i])); ++i) {
      folded = static_cast<Unit>(FoldSignPair(folded, static_cast<Unit>(text[i])));
    }
    out.push_back(static_cast<typename String::value_type>(folded));
  }
  return out;
}

// Returns whether FoldSignRuns changes the text.
template <typename String>
bool HasSignRun(const String& text) {
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (stop != nullptr) stop->Count();
    if (IsTypedSign(static_cast<Unit>(text[i])) && IsTypedSign(static_cast<Unit>(text[i + 1]))) {
      return true;
    }
  }
  return false;
}

// Returns whether `u` can lead a value as its sign: a typed sign or an own
// sign.
constexpr bool IsLeadingSign(Unit u) { return IsTypedSign(u) || u == kOwnMinus; }

// The leading signs of a value: at most one typed sign, then at most one own
// sign.
struct LeadingSigns {
  std::size_t length = 0;  // units taken
  bool negative = false;   // odd number of minus signs
  bool has_own = false;
};

// Where the leading signs may end. A value, a lone name or a number takes a
// sign only when something follows it (a lone "-" is a name); an operand of
// an operation takes its signs whatever follows (an operand of signs alone
// names nothing).
enum class SignsEnd { kBeforeSomething, kAnywhere };

// Returns the leading signs of `text`.
LeadingSigns ReadLeadingSigns(TextView text, SignsEnd end = SignsEnd::kBeforeSomething);

// Returns whether what follows the leading signs of a group's value text,
// starting with `u`, can carry their sign: a number, a name or a kept inside
// can, an operator cannot ('(+*2)' holds no value whose sign could be kept).
constexpr bool CanCarrySigns(Unit u) { return !IsOperatorUnit(u); }

// A group's leading signs becoming its value's own sign: the one rule behind
// CombineLeadingSigns, whatever holds the value. The signs combine into one
// own sign (an odd number of minus signs) or none; signs alone, or signs
// before an operator, hold no value and stay as they are. `view` answers:
//   bool Carrier(Unit& u)         the unit after the leading signs, false
//                                 when there is none
//   bool NextSign(Unit& u)        the next leading sign, in order; false
//                                 after the last
//   void SetOwnSign(bool minus)   the leading signs replaced by one own
//                                 minus sign, or by none
template <typename View>
void CombineLeadingSignsIn(View& view) {
  Unit carrier{};
  if (!view.Carrier(carrier) || !CanCarrySigns(carrier)) return;
  bool any = false;
  bool negative = false;
  for (Unit u{}; view.NextSign(u);) {
    any = true;
    negative ^= u != '+';
  }
  if (any) view.SetOwnSign(negative);
}

// Returns a group's value text with its leading signs combined
// (CombineLeadingSignsIn).
Text CombineLeadingSigns(Text value);

// The rules tell a unit's index in the text apart only as 0 (the first unit
// holds no operator), 1, and kFurtherIn or more (a sign after a comparison
// there is the sign of the comparison's right operand). Every index from
// kFurtherIn on reads alike, so a text read from another start reads as
// stored from some unit past its first kFurtherIn + 1 on: the frozen text's
// head (frozen_text.cc) relies on this.
inline constexpr std::size_t kFurtherIn = 2;

// Returns whether `u`, the unit at `index` after `before`, is a '+' or '-'
// right after a comparison that is not the first unit: the sign of the
// comparison's right operand, which the scan of the sign level passes over.
constexpr bool IsComparisonSign(Unit u, Unit before, std::size_t index) {
  return index >= kFurtherIn && IsTypedSign(u) && IsComparison(before);
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_SIGNS_H_
