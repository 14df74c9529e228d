#ifndef TALLIX_TESTS_SUPPORT_HOSTILE_TEXTS_H_
#define TALLIX_TESTS_SUPPORT_HOSTILE_TEXTS_H_

// Texts no sensible user types, shared by the tables that send them through
// Calculate and through the tallix program. Built on demand: some are 16 MB.
#include <cstddef>
#include <string>
#include <string_view>

namespace tallix::testing_support {

inline constexpr std::size_t kMegabyte = std::size_t{1} << 20;

inline std::string Repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// "1+1+...+1+11", exactly 1 MB: 524287 ones and 11, which make 524298.
inline std::string MegabyteSum() { return Repeat("1+", kMegabyte / 2 - 1) + "11"; }

// A 16 MB number: leading zeros, then 1.
inline std::string SixteenMegabyteNumber() { return std::string(16 * kMegabyte - 1, '0') + "1"; }

// "1", 16 MB of blanks, "+1".
inline std::string SixteenMegabyteBlanks() {
  return "1" + std::string(16 * kMegabyte - 3, ' ') + "+1";
}

// `depth` groups, each inside the last, around 1.
inline std::string NestedAroundOne(std::size_t depth) {
  return std::string(depth, '(') + "1" + std::string(depth, ')');
}

// A($($(...(1E-5)...))): every group around the failed one asks for a name
// one '$' longer, so what the host is shown grows with length times depth.
inline std::string NamesGrowingWithDepth(std::size_t depth) {
  return "A(" + Repeat("$(", depth - 1) + "1E-5" + std::string(depth, ')');
}

}  // namespace tallix::testing_support

#endif  // TALLIX_TESTS_SUPPORT_HOSTILE_TEXTS_H_
