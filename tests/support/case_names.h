#ifndef TALLIX_TESTS_SUPPORT_CASE_NAMES_H_
#define TALLIX_TESTS_SUPPORT_CASE_NAMES_H_

// Shows a table row by its `name` field, in test listings and in failure
// messages, instead of googletest's dump of its bytes. A test file brings it
// in with `using testing_support::PrintTo;` next to its case structs.
#include <ostream>
#include <string_view>

namespace tallix::testing_support {

template <typename Case>
requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace tallix::testing_support

#endif  // TALLIX_TESTS_SUPPORT_CASE_NAMES_H_
