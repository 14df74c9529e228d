/*
 * Runs one calculation on a calculator made for the call and gathers what its events, exceptions
 * and final state show into one Evaluation. The handlers write into the local result while
 * Calculate runs; value, text and flags are read after it has ended, by return or by a caught
 * exception.
 */
#include "bindings/evaluation.h"

#include <utility>

#include "platform/thread_regional_settings.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"

namespace tallix::bindings {

ThousandsForThisThread::ThousandsForThisThread(char thousands) {
  // Starts from the settings in force, so that only the thousands separator changes.
  RegionalSettings settings = CurrentRegionalSettings();
  settings.thousands_separator = thousands;
  override_ = std::make_unique<detail::ThreadRegionalSettings>(settings);
}

// Defined here because unique_ptr needs the complete ThreadRegionalSettings to delete it.
ThousandsForThisThread::~ThousandsForThisThread() = default;

Evaluation Evaluate(std::string_view text, const EvaluateOptions& options,
                    const VariableLookup& lookup) {
  const ThousandsForThisThread thousands(options.thousands);
  Evaluation result;
  TTallix calc(nullptr);
  calc.Expression = std::string(text);
  calc.OnGetVariable = [&lookup](std::string name, Real& value, bool& accept) {
    if (!lookup) return;
    if (const std::optional<Real> found = lookup(name)) {
      value = *found;
      accept = true;
    }
  };
  calc.OnError = [&result](int number, std::string message) {
    result.errors.push_back({number, std::move(message)});
  };
  if (options.steps) {
    calc.OnStep = [&result](const std::string& step) { result.steps.push_back(step); };
  }
  try {
    calc.Calculate();
  } catch (const Exception& e) {
    result.exception_class = e.ClassName();
    result.exception_message = e.Message();
  }
  result.value = calc.Value();
  result.text = FormatNumber(result.value, options.precision, options.decimal);
  // An exception counts as failure even if the error flag is not set.
  result.failed = calc.ErrorFlag() || !result.exception_class.empty();
  result.expression_after = std::move(calc.Expression);
  return result;
}

}  // namespace tallix::bindings
