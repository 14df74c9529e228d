#ifndef TALLIX_COMPONENT_RULES_GROUP_PASS_H_
#define TALLIX_COMPONENT_RULES_GROUP_PASS_H_

#include <cstddef>

#include "component/rules/stop_check.h"

// Groups are replaced in one pass with a stack of open groups: each ')'
// closes the innermost open group, which is the group that the first ')' of
// the text closes once every earlier group has been replaced by its value,
// so the pass reduces them in the order of searching for the first ')' each
// time. A ')' that no open '(' precedes stays in the text as it is.
namespace tallix::detail {

// Passes over items[from, items.size()) and returns the index after the last
// item passed over; PassOverGroupItem passes over the one item `i`, false
// when the pass ends after it, for items that come one at a time. `pass` holds the stack and
// answers, item by item:
//   bool Opens(const Item&), bool Closes(const Item&)  a '(' or a ')'
//   bool AnyOpen() const                               a group is open
//   void Open(const Item&)         a '(': a group opens
//   void Keep(const Item&)         any other item, a ')' with none open too
//   bool Close(std::size_t i)      the ')' at i closes the innermost group:
//                                  reduce it; false ends the pass after it
// Inlined: a pass that takes its items one at a time calls it for each.
template <typename Item, typename Pass>
[[gnu::always_inline]] inline bool PassOverGroupItem(const Item& item, std::size_t i, Pass& pass) {
  if (pass.Opens(item)) {
    pass.Open(item);
  } else if (pass.Closes(item) && pass.AnyOpen()) {
    return pass.Close(i);
  } else {
    pass.Keep(item);
  }
  return true;
}

template <typename Items, typename Pass>
std::size_t PassOverGroups(const Items& items, std::size_t from, Pass& pass) {
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t i = from; i < items.size(); ++i) {
    if (stop != nullptr) stop->Count();
    if (!PassOverGroupItem(items[i], i, pass)) return i + 1;
  }
  return items.size();
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_GROUP_PASS_H_
