#ifndef TALLIX_COMPONENT_REWRITE_READ_NUMBER_H_
#define TALLIX_COMPONENT_REWRITE_READ_NUMBER_H_

#include <cstddef>
#include <string>

#include "component/numbers/scan_number.h"
#include "component/rules/text.h"

// Reading a long unit text as a number without converting all of it.
namespace tallix::detail {

// Reads the units that `units` hands out as ReadOperand would, from
// prefixes of growing length: once the reading fails inside a prefix, the
// rest cannot change the answer, so a long text that is no number costs what
// its head costs. `units` answers bool Done() (no unit left) and Unit Take().
// Returns what ScanNumber returns for the whole text, or, after an early
// failure, its code and the value 0.
template <typename Units>
ScanResult ReadNumberByPrefixes(Units& units) {
  Text prefix;
  for (std::size_t length = 16;; length *= 2) {
    while (!units.Done() && prefix.size() < length) prefix.push_back(units.Take());
    const NumberText text = NumberTextOf(prefix);
    const ScanResult scan = ScanNumber(text);
    if (units.Done()) return scan;
    if (scan.code != 0 && static_cast<std::size_t>(scan.code) <= text.size()) {
      return {scan.code, {}};
    }
  }
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_REWRITE_READ_NUMBER_H_
