#ifndef TALLIX_COMPONENT_RULES_FLAT_ORDER_H_
#define TALLIX_COMPONENT_RULES_FLAT_ORDER_H_

#include "component/rules/operator_table.h"

// The order of the flat reduction, written once for every walk of it: the
// levels from the starting one (the highest among the operators present)
// down to the lowest, and within a level its operators left to right, each
// operation performed before the next operator of the level is looked for.
namespace tallix::detail {

// Walks a flat reduction in its order. `walk` answers:
//   int StartingLevel()          the level the reduction starts at
//                                (LevelSet::Starting of the operators present)
//   bool MayHold(int level)      whether the level can hold an operator: a
//                                text whose values are written back into it
//                                can gain a sign at any level below the
//                                starting one (so it visits each), one whose
//                                operands hold their signs apart cannot
//   void BeginLevel()            back to the first unit of the text
//   bool NextOperator(int level) on to the next operator of `level`, each
//                                unit passed counted on the stop check as the
//                                walk counts; false once the level has none
//   bool Operate()               performs the operation of the operator
//                                found; false stops the reduction
// Returns false when an operation stopped the reduction. Inlined, so that a
// walk's state stays in registers where its operations are inlined too.
template <typename Walk>
[[gnu::always_inline]] inline bool WalkFlatOrder(Walk& walk) {
  for (int level = walk.StartingLevel(); level >= kLowestLevel; --level) {
    if (!walk.MayHold(level)) continue;
    walk.BeginLevel();
    while (walk.NextOperator(level)) {
      if (!walk.Operate()) return false;
    }
  }
  return true;
}

// Returns the operator that the flat reduction from `starting_level` meets
// first: the leftmost of the highest level that holds one. `first(level)`
// gives the leftmost operator of `level`, or `none`.
template <typename Pos, typename First>
Pos FirstInFlatOrder(int starting_level, Pos none, First first) {
  for (int level = starting_level; level >= kLowestLevel; --level) {
    const Pos p = first(level);
    if (p != none) return p;
  }
  return none;
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_FLAT_ORDER_H_
