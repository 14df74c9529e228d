/*
 * Backs the tokenising of plain text with its less common paths: numbers that are not short whole
 * ones, name lookup once many names are held, and the hash table over the values' bits.
 * ReadPlainNumber turns text into a double and passes it to the notes, which reach AddValue and
 * Rehash only for a value not yet held. PlainOperandText goes the other way, from a token back to
 * its characters.
 */
#include "component/plain/plain_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"
#include "component/numbers/scan_number.h"
#include "component/rules/implicit_multiplication.h"
#include "component/rules/operator_table.h"
#include "component/rules/stop_check.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

// Tokenising a plain text for the compiler: its numbers, names, operators
// and groups, each read once.
namespace tallix::detail {

std::string_view PlainOperandText(std::string_view text, const PlainToken& t) {
  const std::string_view rest = text.substr(t.place);
  // Here `place` must be a text offset, so the token has to come from a reading without notes.
  if (t.kind == PlainToken::Kind::kNumber) return rest.substr(0, NumberReach(rest));
  std::size_t length = 0;
  while (length < rest.size() && IsNameChar(rest[length])) ++length;
  return rest.substr(0, length);
}

std::uint32_t PlainCompileNotes::IndexOfMany(std::string_view name) {
  const auto count = static_cast<std::uint32_t>(names_.size());
  std::uint32_t i = 0;
  if (count <= kLookedAt) {
    while (i < count && names_[i] != name) ++i;
    // The ninth distinct name builds the map, entering the eight held and itself; a repeat of one
    // of the eight leaves it unbuilt.
    if (i == count && count == kLookedAt) {
      index_.emplace();
      for (std::uint32_t k = 0; k < count; ++k) index_->emplace(names_[k], k);
      index_->emplace(name, count);
    }
  } else {
    // For a known name emplace inserts nothing and yields its old index; a result equal to `count`
    // therefore means new.
    i = index_->emplace(name, count).first->second;
  }
  if (i == count) names_.emplace_back(name);
  return i;
}

std::uint32_t PlainCompileNotes::AddValue(double value, std::size_t slot) {
  const auto count = static_cast<std::uint32_t>(values_.size());
  values_.push_back(value);
  // Keeps the table at most half full, so probing always meets an empty slot. The 17th value
  // creates 128 slots, the 65th grows them to 512. Rehash enters the new value too, hence `slot`
  // goes unused there.
  if (value_table_.empty() || 2 * (count + 1) > value_table_.size()) {
    Rehash();
  } else {
    value_table_[slot] = count + 1;
  }
  return count;
}

void PlainCompileNotes::Rehash() {
  std::size_t size = 64;
  while (size < 4 * values_.size()) size *= 2;
  // The table of a long text's values takes tens of milliseconds to fill:
  // zeroed a block at a time and filled a value at a time, it reads the
  // request as every other long loop does.
  StopCheck* const stop = ThreadStopCheck();
  constexpr std::size_t kBlockSlots = StopCheck::kBlock / sizeof(std::uint32_t);
  // Clearing first makes each resize write zeros, the mark of an empty slot.
  value_table_.clear();
  value_table_.reserve(size);
  while (value_table_.size() < size) {
    if (stop != nullptr) stop->Read();
    value_table_.resize(std::min(size, value_table_.size() + kBlockSlots));
  }
  const std::size_t mask = size - 1;
  for (std::uint32_t i = 0; i < values_.size(); ++i) {
    if (stop != nullptr) stop->Count();
    // The values are distinct, so probing needs no comparison, only a free slot.
    std::size_t slot = Slot(std::bit_cast<std::uint64_t>(values_[i]), mask);
    while (value_table_[slot] != 0) slot = (slot + 1) & mask;
    value_table_[slot] = i + 1;
  }
}

bool ReadPlainNumber(std::string_view text, std::size_t& i, PlainToken& operand,
                     PlainCompileNotes* notes) {
  const std::size_t length = NumberReach(text.substr(i));
  if (length == 0) return false;
  const ScanResult scan = ScanNumber(text.substr(i, length));
  if (scan.code != 0) return false;
  operand.kind = PlainToken::Kind::kNumber;
  operand.place = static_cast<std::uint32_t>(i);
  try {
    const double value = ToRealDouble(StoreReal(scan.value));
    if (notes != nullptr) operand.place = notes->ValueIndex(value);
  } catch (const EOverflow&) {
    // Still a successful read: `place` keeps the text offset and no value is noted.
    operand.overflows = true;
  }
  i += length;
  return true;
}

}  // namespace tallix::detail
