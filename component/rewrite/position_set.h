#ifndef TALLIX_COMPONENT_REWRITE_POSITION_SET_H_
#define TALLIX_COMPONENT_REWRITE_POSITION_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallix::detail {

// A set of positions that changes one at a time, which counts the members
// before a position and finds the next and the previous one in logarithmic
// time. One bit per position, and a Fenwick tree over the counts of the
// 64-bit words: 0.19 bytes per position, where a tree over the positions
// themselves takes 4 (the frozen text keeps 25 of these over the whole
// text). A member found in the same word costs no walk of the tree.
class PositionSet {
 public:
  // Room for positions below `size`.
  explicit PositionSet(std::size_t size);
  // Makes room for positions below `size`, at least doubling the room.
  void Grow(std::size_t size);
  // Positions below this fit.
  std::size_t Size() const { return bits_.size() * kWordBits; }
  // The bytes it holds.
  std::size_t Bytes() const {
    return bits_.capacity() * sizeof(std::uint64_t) + tree_.capacity() * sizeof(std::uint32_t);
  }

  // Adds `position` (delta +1), which must not be a member, or removes it
  // (delta -1), which must be one.
  void Add(std::size_t position, int delta);
  bool Contains(std::size_t position) const {
    return position < Size() && ((bits_[position / kWordBits] >> (position % kWordBits)) & 1) != 0;
  }
  // How many members lie before `position`.
  std::size_t Before(std::size_t position) const;
  // The first member at or after `position`, or kNone.
  std::size_t FirstFrom(std::size_t position) const;
  // The last member before `position`, or kNone.
  std::size_t LastBefore(std::size_t position) const;

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  static constexpr std::size_t kWordBits = 64;

  // The members in the words before word `w`.
  std::size_t WordsBefore(std::size_t w) const;
  // The k-th member (k from 1), or kNone.
  std::size_t Kth(std::size_t k) const;

  std::vector<std::uint64_t> bits_;
  // tree_[i] counts the members of words [i - lowbit(i), i), i from 1.
  std::vector<std::uint32_t> tree_;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_REWRITE_POSITION_SET_H_
