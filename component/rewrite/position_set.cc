/*
 * Membership lives in a bitmap, and a Fenwick tree over its 64-bit words holds the counts. Add
 * changes both together, since every query trusts them to agree. Searches look in the position's
 * own word first, then turn the count before a word boundary into a rank that Kth resolves by
 * descending the tree.
 */
#include "component/rewrite/position_set.h"

#include <algorithm>
#include <bit>
#include <cassert>

// A set of positions that counts and finds its members in logarithmic time,
// for the frozen text's live units.
namespace tallix::detail {
namespace {

// The lowest set bit, the number of words node i covers: 12 gives 4, so node 12 counts words 8 to
// 11.
std::size_t LowBit(std::size_t i) { return i & (~i + 1); }

// The position of the set bit of `x` that has `r` set bits below it.
std::size_t SelectBit(std::uint64_t x, std::size_t r) {
  // Halves the window each round, skipping the low half when it holds too few bits. For x = 10110
  // in binary and r = 1, the width-2 round skips one set bit and the answer is 2.
  std::size_t at = 0;
  for (unsigned width = 32; width >= 1; width /= 2) {
    const std::uint64_t low = x & ((std::uint64_t{1} << width) - 1);
    const auto count = static_cast<std::size_t>(std::popcount(low));
    if (r >= count) {
      r -= count;
      x >>= width;
      at += width;
    } else {
      x = low;
    }
  }
  return at;
}

}  // namespace

// Sizes round up to whole words, so 65 positions take two. Tree node 0 stays unused, because
// LowBit(0) is 0 and an update walk would never leave it.
PositionSet::PositionSet(std::size_t size)
    : bits_((size + kWordBits - 1) / kWordBits, 0), tree_(bits_.size() + 1, 0) {}

void PositionSet::Grow(std::size_t size) {
  if (size <= Size()) return;
  const std::size_t words = std::max((size + kWordBits - 1) / kWordBits, 2 * bits_.size());
  bits_.resize(words, 0);
  // Built again from the words in one pass: each node passes its count on
  // to the next node that covers it.
  tree_.assign(words + 1, 0);
  for (std::size_t i = 1; i <= words; ++i) {
    tree_[i] += static_cast<std::uint32_t>(std::popcount(bits_[i - 1]));
    const std::size_t up = i + LowBit(i);
    if (up <= words) tree_[up] += tree_[i];
  }
}

void PositionSet::Add(std::size_t position, int delta) {
  assert(delta == 1 || delta == -1);
  assert(Contains(position) == (delta < 0));
  const std::uint64_t bit = std::uint64_t{1} << (position % kWordBits);
  bits_[position / kWordBits] ^= bit;
  for (std::size_t i = position / kWordBits + 1; i < tree_.size(); i += LowBit(i)) {
    // For a removal the cast wraps to 2^32 - 1, and unsigned addition then subtracts one.
    tree_[i] += static_cast<std::uint32_t>(delta);
  }
}

std::size_t PositionSet::WordsBefore(std::size_t w) const {
  std::size_t sum = 0;
  for (std::size_t i = std::min(w, bits_.size()); i > 0; i -= LowBit(i)) sum += tree_[i];
  return sum;
}

std::size_t PositionSet::Before(std::size_t position) const {
  const std::size_t w = position / kWordBits;
  if (w >= bits_.size()) return WordsBefore(bits_.size());
  const std::uint64_t below = (std::uint64_t{1} << (position % kWordBits)) - 1;
  return WordsBefore(w) + static_cast<std::size_t>(std::popcount(bits_[w] & below));
}

std::size_t PositionSet::Kth(std::size_t k) const {
  if (k == 0 || bits_.empty()) return kNone;
  std::size_t remaining = k;
  std::size_t words = 0;  // whole words passed
  for (std::size_t step = std::bit_floor(bits_.size()); step > 0; step /= 2) {
    const std::size_t next = words + step;
    // The strict comparison stops before the word holding the k-th member. With word counts 2, 0,
    // 3 and k = 3, two words are passed and one member remains to find.
    if (next <= bits_.size() && tree_[next] < remaining) {
      words = next;
      remaining -= tree_[next];
    }
  }
  // Every word was passed, so the set has fewer than k members.
  if (words >= bits_.size()) return kNone;
  return words * kWordBits + SelectBit(bits_[words], remaining - 1);
}

std::size_t PositionSet::FirstFrom(std::size_t position) const {
  const std::size_t w = position / kWordBits;
  if (w >= bits_.size()) return kNone;
  const std::uint64_t from_here = bits_[w] & (~std::uint64_t{0} << (position % kWordBits));
  if (from_here != 0) return w * kWordBits + static_cast<std::size_t>(std::countr_zero(from_here));
  return Kth(WordsBefore(w + 1) + 1);
}

std::size_t PositionSet::LastBefore(std::size_t position) const {
  const std::size_t w = position / kWordBits;
  if (w < bits_.size()) {
    const std::uint64_t below = bits_[w] & ((std::uint64_t{1} << (position % kWordBits)) - 1);
    if (below != 0) return w * kWordBits + kWordBits - 1 - std::countl_zero(below);
  }
  // A position past the room counts every word, so the last member of all is found.
  const std::size_t before = WordsBefore(w);
  return before == 0 ? kNone : Kth(before);
}

}  // namespace tallix::detail
