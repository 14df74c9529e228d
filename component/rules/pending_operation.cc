/*
 * Decides whether a text still holds an operation by counting its operators in one pass, then
 * handing the counts and a few single units to HasPendingOperationIn. That rule tests Empty first,
 * so First and Last may read the ends unchecked.
 */
#include "component/rules/pending_operation.h"

#include <array>

#include "component/rules/exponent_signs.h"
#include "component/rules/stop_check.h"

namespace tallix::detail {
namespace {

// A text marked and counted once for the pending-operation test.
class CountedText {
 public:
  explicit CountedText(TextView text) : text_(text), marked_(MarkedText(Text(text)).Units()) {
    StopCheck* const stop = ThreadStopCheck();
    for (std::size_t i = 0; i < marked_.size(); ++i) {
      if (stop != nullptr) stop->Count();
      const Unit u = marked_[i];
      // Exponent signs are marked by now, so they are not counted as '+' or '-'.
      if (!IsOperatorUnit(u)) continue;
      ++count_[OperatorIndex(u)];
      if (IsPostfixOperator(u) && first_bang_ == TextView::npos) first_bang_ = i;
    }
  }

  bool Empty() const { return marked_.empty(); }
  bool ReadsAsNumber() const { return tallix::detail::ReadsAsNumber(text_); }
  Unit First() const { return marked_.front(); }
  Unit Second() const { return marked_.size() > 1 ? marked_[1] : Unit{0}; }
  Unit Last() const { return marked_.back(); }
  std::size_t Count(char op) const { return count_[OperatorIndex(static_cast<unsigned char>(op))]; }
  Unit AfterFirstBang() const {
    // Needs a '!' in the text: without one, npos + 1 wraps to 0 and the first unit comes back.
    return first_bang_ + 1 < marked_.size() ? marked_[first_bang_ + 1] : Unit{0};
  }

 private:
  TextView text_;
  Text marked_;
  std::array<std::size_t, kOperators.size()> count_{};
  std::size_t first_bang_ = TextView::npos;
};

}  // namespace

bool HasPendingOperation(TextView T) {
  CountedText text(T);
  return HasPendingOperationIn(text);
}

}  // namespace tallix::detail
