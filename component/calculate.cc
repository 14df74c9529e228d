#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "component/plain/compiled_text.h"
#include "component/rules/free_aside.h"
#include "component/tallix_core.h"

// Calculate: the host's call, from Expression to Value, on the compiled path
// for a plain text and by rewriting for any other.
namespace tallix {

namespace detail {

thread_local bool VariableAccepted = false;

namespace {
thread_local bool plain_path_enabled = true;
}  // namespace

void SetPlainPathEnabled(bool enabled) { plain_path_enabled = enabled; }

std::string StripBlanks(std::string_view S, char thousands_separator) {
  std::string out;
  out.reserve(S.size());
  ForEachBlock(S, [&](std::string_view block) {
    for (const char c : block) {
      if (c != ' ' && c != thousands_separator) out.push_back(c);
    }
  });
  return out;
}

bool ParenthesesBalanced(std::string_view S) {
  std::size_t open = 0;
  bool closed_unopened = false;
  ForEachBlock(S, [&](std::string_view block) {
    for (const char c : block) {
      if (c == '(') {
        ++open;
      } else if (c == ')') {
        closed_unopened |= open == 0;
        open -= open != 0;
      }
    }
  });
  return open == 0 && !closed_unopened;
}

namespace {

// Whether one of the eight bytes of `word` is `c`: a byte of `word ^ c...c`
// is zero (exact for "any", which is all that is asked).
constexpr bool HoldsByte(std::uint64_t word, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ((x - kOnes) & ~x & kHighs) != 0;
}

// Whether `text`, of 1 to 16 characters, holds a blank or `thousands`: in
// its end words (EndWords), of eight or of four put into one of eight (a
// text of fewer than four takes characters again).
inline bool ShortTextHoldsBlanks(std::string_view text, char thousands) {
  const auto holds = [thousands](std::uint64_t word) {
    return HoldsByte(word, ' ') | HoldsByte(word, thousands);
  };
  const char* const s = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    const auto [first, last] = EndWords<std::uint64_t>(s, n);
    return holds(first) | holds(last);
  }
  if (n >= 4) {
    const auto [low, high] = EndWords<std::uint32_t>(s, n);
    return holds(low | std::uint64_t{high} << 32);
  }
  const std::uint64_t three = static_cast<unsigned char>(s[0]) |
                              std::uint64_t{static_cast<unsigned char>(s[n / 2])} << 8 |
                              std::uint64_t{static_cast<unsigned char>(s[n - 1])} << 16;
  return holds(three | three << 24 | three << 48);
}

// Whether `text` holds a blank or `thousands`.
bool HoldsBlanks(std::string_view text, char thousands) {
  // A short text is looked at eight characters at a time: two calls of
  // memchr, or a loop over its characters, cost more.
  if (text.size() <= 16) return !text.empty() && ShortTextHoldsBlanks(text, thousands);
  bool found = false;
  // Two searches for one character each (memchr): faster than one for either.
  ForEachBlock(text, [&](std::string_view block) {
    found = found || block.find(' ') != std::string_view::npos ||
            block.find(thousands) != std::string_view::npos;
  });
  return found;
}

}  // namespace

bool TallixCore::AskVariable(TextView name) { return AskVariable(ToBytes(name)); }

bool TallixCore::AskVariable(std::string_view name) {
  VariableAccepted = false;
  if (!t_.OnGetVariable) return false;
  CountWork(TextWork(name.size()));
  t_.OnGetVariable(std::string(name), t_.LookupValue_, VariableAccepted);
  return VariableAccepted;
}

bool TallixCore::AskVariable(const std::string& name, std::size_t work_before) {
  VariableAccepted = false;
  if (!t_.OnGetVariable) {
    if (work_before != 0) CountWork(work_before);
    return false;
  }
  // Nothing happens between the two counts: counted as one.
  CountWork(work_before + TextWork(name.size()));
  // Copied straight into the event's parameter: no string of our own.
  t_.OnGetVariable(name, t_.LookupValue_, VariableAccepted);
  return VariableAccepted;
}

void TallixCore::Step(TextView text) {
  if (!t_.OnStep) return;
  // Counted before it is built: a step of a long text is as long.
  const std::size_t size =
      step_inside_group_ ? step_prefix_.size() + text.size() + step_suffix_.size() : text.size();
  CountWork(TextWork(size));
  if (step_inside_group_) {
    Text whole(step_prefix_);
    whole.append(text);
    whole.append(step_suffix_);
    t_.OnStep(ToBytes(whole));
  } else {
    t_.OnStep(ToBytes(text));
  }
}

void TallixCore::Calculate() {
  // A short text's loops count nothing (StopCheck::kUncheckedText).
  StopCheck stop(*cancel_);
  const ScopedStopCheck during(t_.Expression.size() > StopCheck::kUncheckedText ? &stop : nullptr);
  try {
    // As the first loop over the text would: a cancel asked before the
    // call stops a text before anything of it is read.
    if (!t_.Expression.empty()) stop.Read();
    CalculateSteps();
  } catch (const WorkLimitReached&) {
    // Stopped from deep inside a step; nothing of the step is kept.
    Report(ErrorKind::kWorkLimit);
  } catch (const CancelRequested&) {
    Report(ErrorKind::kCancelled);
  }
}

void TallixCore::CalculateSteps() {
  const char thousands = CurrentRegionalSettings().thousands_separator;
  // A steps observer sees the rewriting itself.
  const bool compile = plain_path_enabled && !t_.OnStep;
  // The text of the last program has no blanks: Expression unchanged needs
  // no stripping.
  CompiledText* const kept = t_.compiled_.get();
  if (compile && kept != nullptr && kept->plain && kept->thousands_separator == thousands &&
      kept->Holds(t_.Expression)) [[likely]] {
    t_.ErrorFlag_ = false;
    t_.Value_ = Real{};
    // A handler cannot calculate on this instance meanwhile (Calculate
    // refuses), so the kept program stays as it is while it runs.
    RunKept(*kept);
    return;
  }
  CalculateText(thousands, compile);
}

void TallixCore::CalculateText(char thousands, bool compile) {
  const CompiledText* const kept = t_.compiled_.get();
  // Inlined: a new instance, which has no kept text, is done with it at once.
  const auto holds = [&]() __attribute__((always_inline)) {
    return compile && kept != nullptr && kept->thousands_separator == thousands &&
           kept->Holds(t_.Expression);
  };
  bool unchanged = holds();
  if (!unchanged && HoldsBlanks(t_.Expression, thousands)) {
    std::string stripped = StripBlanks(t_.Expression, thousands);
    const std::size_t bytes = t_.Expression.capacity();
    FreeAside(std::exchange(t_.Expression, std::move(stripped)), bytes);
    unchanged = holds();  // the same text with its blanks assigned again
  }
  t_.ErrorFlag_ = false;
  t_.Value_ = Real{};
  if (compile) {
    if (unchanged && kept->plain) {
      RunKept(*t_.compiled_);  // the same text with its blanks assigned again
      return;
    }
    if (const PlainProgram* const program = unchanged ? nullptr : CompiledProgram(thousands)) {
      // A plain text is balanced and not empty, which its tokens show.
      RunPlain(*program);
      return;
    }
  }
  if (!ParenthesesBalanced(t_.Expression)) {
    Report(ErrorKind::kUnbalancedParentheses);
    return;
  }
  if (t_.Expression.empty()) return;
  const Text R = ReduceExpression(ToText(t_.Expression));
  if (t_.ErrorFlag_) return;
  Real value;
  int code = 0;
  ReadOperand(R, value, code);
  Finish(code == 0 ? std::optional(value) : std::nullopt);
}

void TallixCore::Finish(std::optional<Real> value) {
  if (t_.ErrorFlag_) return;
  if (value) {
    t_.Value_ = *value;
    return;
  }
  t_.Value_ = Real{};
  Report(ErrorKind::kNoNumber);
}

std::optional<Real> TallixCore::AskLoneName(std::string_view name, bool negative) {
  if (!t_.OnGetVariable) return std::nullopt;
  if (!AskVariable(name)) {
    ReportUnrecognizedVariable(name);
    return std::nullopt;
  }
  return LoneNameValue(t_.LookupValue_, negative);
}

}  // namespace detail

TTallix::TTallix(TComponent* AOwner) : TComponent(AOwner) {}

TTallix::~TTallix() {
  if (compiled_) detail::CompiledText::Leave(compiled_);
}

void TTallix::Loaded() { TComponent::Loaded(); }

void TTallix::ParseOperand(std::string_view S, Real& V, int& Code) const {
  tallix::ParseOperand(S, V, Code);
}

void TTallix::Calculate() {
  if (busy_.exchange(true, std::memory_order_acquire)) {
    throw std::logic_error("TTallix::Calculate: this instance is already calculating");
  }
  struct Release {
    std::atomic<bool>& busy;
    ~Release() { busy.store(false, std::memory_order_release); }
  } release{busy_};
  cancel_requested_.store(false, std::memory_order_relaxed);
  detail::TallixCore(*this).Calculate();
}

}  // namespace tallix
