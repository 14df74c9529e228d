// Formula: the program of a plain text, run with values by position or by a
// lookup, giving what Evaluate gives; any other text goes to Evaluate.
#include "tallix/formula.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "component/evaluate_internal.h"
#include "component/formula_data.h"
#include "component/formula_names.h"
#include "component/numbers/load_store.h"
#include "component/plain/lean_program.h"
#include "component/plain/plain_program.h"
#include "component/report.h"
#include "component/rules/errors.h"
#include "component/rules/stop_check.h"
#include "component/rules/trailing_point.h"
#include "component/tallix_core.h"
#include "platform/thread_message_hook.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"

namespace tallix {
namespace detail {

namespace {

// The position of `name` among `names`; nullopt for a name that the
// rewriting asks although it is not among them, which by position has no
// value, whatever stands past the last name.
std::optional<std::size_t> PositionOf(const std::vector<std::string>& names,
                                      std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names.begin());
}

// Whether anything can stop a run of a Formula with `options` on its way:
// a work bound or a cancel flag.
bool CountsWork(const Options& options) {
  return options.max_work != 0 || options.cancel != nullptr;
}

// A program run for a Formula: the reports go into the Result, and the
// names are answered by `answer(index, name, value)`, true to accept, with
// the value as the double of the Real (ToRealDouble), or read from
// `names_at_hand` when that is not nullptr (see RunByPosition).
template <typename Answer>
class FormulaHost {
 public:
  FormulaHost(const Options& options, Result& result, Answer answer, const double* names_at_hand)
      : counts_(detail::CountsWork(options)),
        work_(options.max_work, options.cancel != nullptr ? *options.cancel : kNeverCancelled),
        result_(result),
        answer_(std::move(answer)),
        names_at_hand_(names_at_hand) {}

  bool CountsWork() const { return counts_; }
  const double* NamesAtHand() const { return names_at_hand_; }
  void CountWork(std::size_t amount) { work_.Count(amount); }

  bool Ask(const PlainProgram& program, std::uint32_t name, double& value) {
    const std::string& text = program.names[name];
    CountWork(TextWork(text.size()));
    if (answer_(name, text, value)) return true;
    Report(ErrorKind::kUnrecognizedVariable, text);
    return false;
  }

  void OperationFailed(OpStatus status) { Report(OperationError(status)); }

  void Messages() {
    ProcessMessages(hook_);
    work_.CheckCancel();
  }

  void Finish(std::optional<Real> value) {
    if (stopped_) return;
    if (value) {
      result_.value = *value;
      return;
    }
    Report(ErrorKind::kNoNumber);
  }

  std::optional<Real> AskLoneName(const PlainProgram& program, std::uint32_t name, bool negative) {
    double value = 0;
    if (!Ask(program, name, value)) return std::nullopt;
    return LoneNameValue(FromRealDouble(value), negative);
  }

 private:
  // Made as TallixCore::Report makes it (report.cc); every report stops.
  void Report(ErrorKind kind, std::string_view name = {}) {
    result_.reports.push_back(MakeReport(kind, name, work_));
    stopped_ = true;
  }

  bool counts_;
  WorkCount work_;
  const ProcessMessagesHook& hook_ = ThreadMessagesHook();
  Result& result_;
  Answer answer_;
  const double* names_at_hand_;
  bool stopped_ = false;
};

// Runs the program, its reports and what leaves it going into `result`.
template <typename Answer>
void RunProgram(const FormulaData& data, Result& result, Answer answer,
                const double* names_at_hand) {
  try {
    FormulaHost<Answer> host(data.options, result, std::move(answer), names_at_hand);
    PlainRun<FormulaHost<Answer>>(data.Plain(), host).Run();
  } catch (const WorkLimitReached&) {
    result.reports.push_back(EndReport(ErrorKind::kWorkLimit));
  } catch (const CancelRequested&) {
    result.reports.push_back(EndReport(ErrorKind::kCancelled));
  } catch (...) {
    result.exception = CurrentException();
  }
}

// The text a program run leaves, as Calculate leaves a plain one: without
// blanks.
std::string ExpressionOf(const FormulaData& data) {
  if (!data.expression_in_program) return data.expression;
  std::string expression;
  expression.reserve(data.ProgramText().size() + 1);
  expression = data.ProgramText();
  if (data.trailing_point) expression.push_back('.');
  return expression;
}

template <typename Answer>
Result RunFormula(const FormulaData& data, bool with_text, Answer answer,
                  const double* names_at_hand = nullptr) {
  Result result;
  // Where nothing can be shown or stop on the way, a program that computes
  // nothing gives its value at once.
  const std::atomic<bool>* cancel = data.options.cancel;
  // A request made before the run stops it before anything is read, as
  // Evaluate sees it when it first reads the text, which it leaves as given.
  const bool cancelled_before = cancel != nullptr && cancel->load(std::memory_order_relaxed);
  if (cancelled_before) {
    result.reports.push_back(EndReport(ErrorKind::kCancelled));
  } else if (GivesConstantAtOnce(data.constant, data.options.max_work, false,
                                 static_cast<bool>(ThreadMessagesHook()))) {
    result.value = *data.constant;
  } else {
    RunProgram(data, result, std::move(answer), names_at_hand);
  }
  result.failed = !result.reports.empty() || result.exception.has_value();
  if (result.failed) result.value = Real{};
  if (with_text) {
    result.text =
        FormatNumber(result.value, data.options.precision, *data.options.decimal_separator);
    // A program leaves the text as Calculate does a plain one: without blanks.
    result.expression = cancelled_before ? data.text : ExpressionOf(data);
  }
  return result;
}

// The Result of a run that gave `value` and showed nothing.
Result LeanResult(const FormulaData& data, Real value, bool with_text) {
  Result result;
  result.value = value;
  if (with_text) {
    result.text = FormatNumber(value, data.options.precision, *data.options.decimal_separator);
    result.expression = ExpressionOf(data);
  }
  return result;
}

// A value by position as a run reads it: a Real as its double, a double
// stored as a Real, raising where storing raises (StoredRealDouble), or NaN
// there (RealDoubleOrNaN).
double StoredRealDouble(Real value) { return ToRealDouble(value); }
double StoredRealDouble(double value) { return StoreRealDouble(value); }
double RealDoubleOrNaN(Real value) { return ToRealDouble(value); }
double RealDoubleOrNaN(double value) { return StoreRealDoubleOrNaN(value); }

// A run with values[i] for names[i], each given as a run reads it
// (StoredRealDouble). When every name has its value, none raises and
// nothing counts work, asking for a name can show nothing: the run reads
// the values as it reads constants.
template <typename T>
Result RunByPosition(const FormulaData& data, bool with_text, std::span<const T> values) {
  const auto answer = [values](std::uint32_t i, const std::string&, double& value) {
    if (i >= values.size()) return false;
    value = StoredRealDouble(values[i]);
    return true;
  };
  const std::size_t count = data.names.size();
  if (count == 0 || CountsWork(data.options) || values.size() < count) {
    return RunFormula(data, with_text, answer);
  }
  std::array<double, 8> small;
  std::vector<double> large;
  double* at_hand = small.data();
  if (count > small.size()) {
    large.resize(count);
    at_hand = large.data();
  }
  for (std::size_t i = 0; i < count; ++i) {
    at_hand[i] = RealDoubleOrNaN(values[i]);
    if (at_hand[i] != at_hand[i]) return RunFormula(data, with_text, answer);
  }
  return RunFormula(data, with_text, answer, at_hand);
}

// The value of a run with values[i] for names[i], each read by
// RealDoubleOrNaN, when nothing can be seen on its way: every name has its
// value and none is beyond the Real range, nothing counts work, and the
// thread has no message hook. nullopt where the lean run declines, or
// cannot run: the plain run then shows what happens.
template <typename T>
[[gnu::always_inline]] inline std::optional<double> LeanValue(const FormulaData& data,
                                                              std::span<const T> values) {
  const std::size_t count = data.names.size();
  if (!data.silent_runs || values.size() < count || ThreadHasMessagesHook()) {
    return std::nullopt;
  }
  if (data.constant) return data.constant->ToDouble();
  LeanRun run(*data.lean);
  double* const names = run.Names();
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = RealDoubleOrNaN(values[i]);
    if (names[i] != names[i]) return std::nullopt;
  }
  try {
    // A zero may be -0 here; its Real is the zero.
    if (const double value = run.Run(); value == value) return value != 0 ? value : 0;
  } catch (...) {
    // What an operation raised: the plain run raises it again.
  }
  return std::nullopt;
}

// Kept as long as the formula: no room beyond what it holds.
void ShrinkToFit(PlainProgram& program) {
  program.code.shrink_to_fit();
  program.constants.shrink_to_fit();
}

// Formula::Evaluate with values[i] for names[i]: the lean run's value
// where nothing can be seen on its way (unless `lean_declined`: it was
// tried), else the program run by position, else (a steps observer, a text
// that does not compile) Evaluate with a lookup of the names' values.
// Inlined into each Evaluate, as the bodies it replaces were: a call costs
// a short text a tenth of its time.
template <typename T>
[[gnu::always_inline]] inline Result EvaluateByPosition(const Formula& formula,
                                                        const FormulaData& data,
                                                        std::span<const T> values, WithText text,
                                                        bool lean_declined = false) {
  const bool with_text = text == WithText::kYes;
  if (!data.options.steps) {
    if (const std::optional<double> value =
            lean_declined ? std::nullopt : LeanValue(data, values)) {
      return LeanResult(data, FromRealDouble(*value), with_text);
    }
    if (data.compiled) return RunByPosition(data, with_text, values);
  }
  const std::vector<std::string>& names = data.names;
  return formula.Evaluate(Variables([&names, values](std::string_view name) -> std::optional<T> {
                            const std::optional<std::size_t> i = PositionOf(names, name);
                            if (!i || *i >= values.size()) return std::nullopt;
                            return values[*i];
                          }),
                          text);
}

}  // namespace

const PlainProgram& FormulaData::Plain() const {
  if (plain_kept) return plain;
  std::call_once(plain_once, [this] {
    // The text without blanks that compiled, as the formula keeps it; a
    // call made inside a calculation's handler is not that calculation's
    // to stop.
    const std::string stripped = ExpressionOf(*this);
    const ScopedStopCheck aside(nullptr);
    [[maybe_unused]] const bool compiled_again = CompilePlain(stripped, plain);
    assert(compiled_again);
    ShrinkToFit(plain);
  });
  return plain;
}

}  // namespace detail

Formula::Formula(std::string_view text, const Options& options) {
  auto data = std::make_shared<detail::FormulaData>();
  const RegionalSettings regional = CurrentRegionalSettings();
  data->options = options;
  data->text = std::string(text);
  data->invalid = detail::InvalidOptions(options);
  if (!data->invalid) data->invalid = detail::ReadTypedNumbers(data->text, data->options);
  if (!data->options.decimal_separator) {
    data->options.decimal_separator = regional.decimal_separator;
  }
  if (!data->options.thousands_separator) {
    data->options.thousands_separator = regional.thousands_separator;
  }
  if (data->invalid) {
    data_ = std::move(data);
    return;
  }
  const std::string stripped = detail::StripBlanks(data->text, *data->options.thousands_separator);
  detail::PlainProgram program;
  data->compiled = detail::CompilePlain(stripped, program);
  if (data->compiled) {
    // Folding sign runs shortens the text: the program's text is the text
    // without blanks itself, less a trailing '.', exactly when it is as long.
    const std::string_view unpointed = detail::WithoutTrailingPoint(std::string_view(stripped));
    data->trailing_point = unpointed.size() != stripped.size();
    data->expression_in_program = program.text.size() == unpointed.size();
    if (!data->expression_in_program) data->expression = stripped;
    // A steps observer sees Evaluate rewrite the text as given, and a run
    // cancelled before it starts leaves it as given.
    if (!data->options.steps && data->options.cancel == nullptr) std::string().swap(data->text);
    data->names = program.names;
    data->constant = program.constant;
    if (detail::LeanProgram lean; detail::MakeLean(program, lean)) {
      lean.steps.shrink_to_fit();
      lean.constants.shrink_to_fit();
      lean.negated_names.shrink_to_fit();
      data->lean = std::move(lean);
      data->silent_runs = !detail::CountsWork(data->options);
      data->finished_work = detail::FinishedRunWork(program);
    }
    data->plain_kept = !data->silent_runs;
    if (data->plain_kept) {
      detail::ShrinkToFit(program);
      data->plain = std::move(program);
    } else {
      data->program_text = std::move(program.text);
    }
  } else {
    detail::RewritingNames names = detail::NamesOfRewriting(stripped);
    data->names = std::move(names.names);
    data->names_complete = names.complete;
  }
  data_ = std::move(data);
}

const std::vector<std::string>& Formula::Names() const { return data_->names; }

bool Formula::Compiled() const { return data_->compiled; }

bool Formula::NamesComplete() const { return data_->names_complete; }

Result Formula::Evaluate(const Variables& variables, WithText text) const {
  const bool with_text = text == WithText::kYes;
  if (data_->invalid) {
    Result result;
    result.exception = data_->invalid;
    result.failed = true;
    if (with_text) result.text = FormatNumber(result.value, data_->options.precision, '.');
    return result;
  }
  if (data_->compiled && !data_->options.steps) {
    return detail::RunFormula(*data_, with_text,
                              [&variables](std::uint32_t, const std::string& name, double& value) {
                                const std::optional<Real> found = variables.Find(name);
                                if (found) value = detail::ToRealDouble(*found);
                                return found.has_value();
                              });
  }
  Result result = tallix::Evaluate(data_->text, variables, data_->options);
  if (!with_text) {
    result.text.clear();
    result.expression.clear();
  }
  return result;
}

Result Formula::Evaluate(std::span<const Real> values, WithText text) const {
  return detail::EvaluateByPosition(*this, *data_, values, text);
}

Result Formula::Evaluate(std::span<const double> values, WithText text) const {
  return detail::EvaluateByPosition(*this, *data_, values, text);
}

Status StatusOf(const Result& result) {
  if (result.exception) {
    const std::string& name = result.exception->class_name;
    if (name == "EOverflow") return Status::kEOverflow;
    if (name == "EDivByZero") return Status::kEDivByZero;
    if (name == "std::invalid_argument") return Status::kInvalidArgument;
    return Status::kOtherException;
  }
  if (!result.reports.empty()) return static_cast<Status>(result.reports.front().number);
  return result.failed ? Status::kFailed : Status::kOk;
}

namespace {

ValueResult ValueOf(const Result& result) {
  return ValueResult{result.value.ToDouble(), StatusOf(result)};
}

// Out of line: the call after a decline would make each Value pay for its
// room.
template <typename T>
[[gnu::noinline]] ValueResult ValueOfDeclined(const Formula& formula,
                                              const detail::FormulaData& data,
                                              std::span<const T> values) {
  return ValueOf(detail::EvaluateByPosition(formula, data, values, WithText::kNo, true));
}

// Formula::Value with values[i] for names[i]: the lean run's value, else
// what Evaluate gives, without trying the lean run again.
template <typename T>
ValueResult ValueByPosition(const Formula& formula, const detail::FormulaData& data,
                            std::span<const T> values) {
  if (const std::optional<double> value = detail::LeanValue(data, values)) {
    return ValueResult{*value, Status::kOk};
  }
  return ValueOfDeclined(formula, data, values);
}

}  // namespace

ValueResult Formula::Value(std::span<const Real> values) const {
  return ValueByPosition(*this, *data_, values);
}

ValueResult Formula::Value(std::span<const double> values) const {
  return ValueByPosition(*this, *data_, values);
}

Real ValueResult::ToReal() const { return detail::FromRealDouble(value); }

ValueResult Formula::Value(const Variables& variables) const {
  return ValueOf(Evaluate(variables));
}

}  // namespace tallix
