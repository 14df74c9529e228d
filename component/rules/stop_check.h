#ifndef TALLIX_COMPONENT_RULES_STOP_CHECK_H_
#define TALLIX_COMPONENT_RULES_STOP_CHECK_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// Not a rule: the stop that a long text's loops give a cancel request. Every
// step of a calculation checks the request, but one step of a long text
// (removing its blanks, tokenising it, a scan for the next operator) runs
// over the whole text; each such loop counts its units here, and every
// kInterval units the request is read, so that a cancel is seen within
// milliseconds whatever the phase. A count is a decrement and a branch; the
// request, an atomic another thread writes, is read once an interval.
namespace tallix::detail {

// Leaves the stages of a calculation once a cancel has been asked for.
struct CancelRequested {};

class StopCheck {
 public:
  // Units between two readings of the request. The slowest unit a loop
  // counts costs well under 100 ns, so an interval stays under 1 ms;
  // reading the request that often costs nothing measurable.
  static constexpr std::size_t kInterval = std::size_t{1} << 13;
  // A block of bytes that a loop copies or compares at once (memcpy,
  // memcmp, a counting loop) between two counts: about 100 us of it.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  // The longest text whose calculation goes unchecked within its steps
  // (each thing the host sees reads the request): its longest step, a
  // whole power of 32,767 products, takes about 0.2 ms, and the whole
  // calculation of 256 characters (some 36 such powers) a few ms at worst,
  // inside the time a cancel may take; its loops count nothing.
  static constexpr std::size_t kUncheckedText = 256;

  explicit StopCheck(const std::atomic<bool>& request) : request_(request) {}

  // Counts `units` done; throws CancelRequested once a reading finds the
  // request set.
  void Count(std::size_t units = 1) {
    if (units < left_) [[likely]] {
      left_ -= units;
      return;
    }
    Read();
  }

  // Reads the request now.
  void Read() {
    left_ = kInterval;
    if (request_.load(std::memory_order_relaxed)) throw CancelRequested{};
  }

 private:
  const std::atomic<bool>& request_;
  std::size_t left_ = kInterval;
};

namespace stop_check_internal {
inline thread_local StopCheck* current = nullptr;
}  // namespace stop_check_internal

// The stop check of the calculation running on this thread, or null (a
// Formula compiling, a test calling a stage alone): nothing to count then.
inline StopCheck* ThreadStopCheck() { return stop_check_internal::current; }

// Makes `check` the thread's stop check while it lives, and the one before
// it again afterwards (a handler may calculate on another instance); null
// for none, so that a short calculation inside a long one counts nothing on
// the long one's.
class ScopedStopCheck {
 public:
  explicit ScopedStopCheck(StopCheck* check) : previous_(stop_check_internal::current) {
    stop_check_internal::current = check;
  }
  ~ScopedStopCheck() { stop_check_internal::current = previous_; }
  ScopedStopCheck(const ScopedStopCheck&) = delete;
  ScopedStopCheck& operator=(const ScopedStopCheck&) = delete;

 private:
  StopCheck* previous_;
};

// Counts `units` on the thread's stop check, if any.
inline void CountStop(std::size_t units) {
  if (StopCheck* stop = ThreadStopCheck()) stop->Count(units);
}

// Calls `f(block)` on `text` block by block (StopCheck::kBlock bytes),
// counting each on the thread's stop check, if any.
template <typename View, typename F>
void ForEachBlock(View text, F f) {
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t at = 0; at < text.size(); at += StopCheck::kBlock) {
    if (stop != nullptr) stop->Read();
    f(text.substr(at, StopCheck::kBlock));
  }
}

// The first and the last word of the n bytes at `s`, sizeof(Word) <= n <=
// 2 * sizeof(Word): they overlap when n is less, and every byte of them is
// one of the n. A short text's copy, comparison or search in a word or two,
// where a call of memcpy, memcmp or memchr costs more than the work.
template <typename Word>
[[gnu::always_inline]] inline std::pair<Word, Word> EndWords(const char* s, std::size_t n) {
  Word first;
  Word last;
  std::memcpy(&first, s, sizeof first);
  std::memcpy(&last, s + n - sizeof last, sizeof last);
  return {first, last};
}

// Makes `to` a copy of `from`, n <= 16 bytes, by its end words (EndWords).
// `from` is not inside `to`.
[[gnu::always_inline]] inline void AssignShortBytes(std::string& to, std::string_view from) {
  const std::size_t n = from.size();
  to.resize(n);
  char* const d = to.data();
  const char* const s = from.data();
  const auto copy = [d, s, n](auto word) {
    const auto [first, last] = EndWords<decltype(word)>(s, n);
    std::memcpy(d, &first, sizeof first);
    std::memcpy(d + n - sizeof last, &last, sizeof last);
  };
  if (n >= 8) {
    copy(std::uint64_t{});
  } else if (n >= 4) {
    copy(std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
  }
}

// Makes `to` a copy of `from`, block by block when the thread has a stop
// check, at once when it has none (a short text).
inline void AssignInBlocks(std::string& to, std::string_view from) {
  if (ThreadStopCheck() == nullptr) {
    if (from.size() <= 16) {
      AssignShortBytes(to, from);
    } else {
      to.assign(from);
    }
    return;
  }
  to.clear();
  to.reserve(from.size());
  ForEachBlock(from, [&](std::string_view block) { to.append(block); });
}

// Whether the n bytes at `a` and at `b` are the same, for n <= 16, by their
// end words (EndWords).
inline bool SameShortBytes(const char* a, const char* b, std::size_t n) {
  const auto differ = [a, b, n](auto word) {
    const auto [x_first, x_last] = EndWords<decltype(word)>(a, n);
    const auto [y_first, y_last] = EndWords<decltype(word)>(b, n);
    return ((x_first ^ y_first) | (x_last ^ y_last)) != 0;
  };
  if (n >= 8) return !differ(std::uint64_t{});
  if (n >= 4) return !differ(std::uint32_t{});
  std::uint32_t d = 0;
  for (std::size_t i = 0; i < n; ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

// EqualInBlocks for texts of the same length, longer than 16 bytes.
[[gnu::noinline]] inline bool EqualInLongBlocks(std::string_view a, std::string_view b) {
  StopCheck* const stop = ThreadStopCheck();
  for (std::size_t at = 0; at < a.size(); at += StopCheck::kBlock) {
    if (stop != nullptr) stop->Read();
    const std::size_t n = a.size() - at < StopCheck::kBlock ? a.size() - at : StopCheck::kBlock;
    if (std::memcmp(a.data() + at, b.data() + at, n) != 0) return false;
  }
  return true;
}

// Whether `a` and `b` are the same text, compared block by block; a text of
// one block (almost every one) is one comparison after one reading.
[[gnu::always_inline]] inline bool EqualInBlocks(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 16) return EqualInLongBlocks(a, b);
  if (StopCheck* const stop = ThreadStopCheck(); stop != nullptr && !a.empty()) stop->Read();
  return SameShortBytes(a.data(), b.data(), a.size());
}

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_STOP_CHECK_H_
