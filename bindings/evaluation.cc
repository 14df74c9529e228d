#include "bindings/evaluation.h"

#include <mutex>
#include <utility>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"

namespace tallix::bindings {

std::string WithoutThousands(std::string_view text, char thousands) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != thousands || c == ' ') out.push_back(c);
  }
  return out;
}

void NeutralThousandsSeparator() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegionalSettings settings = CurrentRegionalSettings();
    settings.thousands_separator = ' ';
    SetRegionalSettings(settings);
  });
}

Evaluation Evaluate(std::string_view text, const EvaluateOptions& options,
                    const VariableLookup& lookup) {
  NeutralThousandsSeparator();
  Evaluation result;
  TTallix calc(nullptr);
  calc.Expression = WithoutThousands(text, options.thousands);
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
  result.failed = calc.ErrorFlag();
  result.expression_after = std::move(calc.Expression);
  return result;
}

}  // namespace tallix::bindings
