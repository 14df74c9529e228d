// EqualInBlocks, which compares a kept text with Expression on every
// Calculate: a short text by words that overlap, a longer one by blocks.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "component/rules/stop_check.h"

namespace tallix::detail {
namespace {

// Every length around the words' sizes, and one byte changed at each place
// in turn: a word that misses a byte, or reads past the text, shows here.
TEST(EqualInBlocksTest, SeesEveryByteOfAShortText) {
  for (std::size_t n = 0; n <= 40; ++n) {
    // Past the text the bytes differ: they must not count.
    const std::string a = std::string(n, 'x') + "abcdefgh";
    const std::string b = std::string(n, 'x') + "ABCDEFGH";
    EXPECT_TRUE(EqualInBlocks(std::string_view(a).substr(0, n), std::string_view(b).substr(0, n)))
        << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string c = b;
      c[i] = 'y';
      EXPECT_FALSE(
          EqualInBlocks(std::string_view(a).substr(0, n), std::string_view(c).substr(0, n)))
          << "length " << n << ", byte " << i;
    }
  }
}

TEST(EqualInBlocksTest, TextsOfTwoLengthsDiffer) {
  EXPECT_FALSE(EqualInBlocks("A*2", "A*2+"));
  EXPECT_FALSE(EqualInBlocks("", "0"));
}

}  // namespace
}  // namespace tallix::detail
