#ifndef BINDINGS_EVALUATION_H_
#define BINDINGS_EVALUATION_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/real.h"

namespace tallix::bindings {

struct EvaluateOptions {
  int precision = 12;    // significant digits of `text`, clamped to 2..18
  char decimal = '.';    // decimal separator of `text`
  char thousands = ',';  // removed from the expression; ' ' removes nothing more
  bool steps = false;    // record the text after each rewrite
};

struct Report {
  int number = 0;
  std::string text;
};

// Everything one calculation showed its host.
struct Evaluation {
  Real value;
  std::string text;  // value written at the precision with the decimal separator
  std::vector<Report> errors;
  bool failed = false;  // ErrorFlag afterwards
  std::string expression_after;
  std::vector<std::string> steps;
  // ClassName and message of the exception that left Calculate, or empty.
  std::string exception_class;
  std::string exception_message;
};

// Answers a variable: a value, or nothing to refuse the name.
using VariableLookup = std::function<std::optional<Real>(const std::string& name)>;

// Calculates `text` on a fresh TTallix. An empty `lookup` refuses every name.
// The calculator's own exceptions (EOverflow, EDivByZero) are recorded in the
// result; any other exception, such as one thrown by `lookup`, propagates
// unchanged. Sets the process's thousands separator to the blank the first
// time (see NeutralThousandsSeparator).
Evaluation Evaluate(std::string_view text, const EvaluateOptions& options,
                    const VariableLookup& lookup);

// Removes `thousands` from `text` (a blank removes nothing: the component
// removes blanks itself).
std::string WithoutThousands(std::string_view text, char thousands);

// Makes the process-wide thousands separator the blank, so that each caller
// removes its own separator with WithoutThousands and callers with different
// separators can run at once. Idempotent and thread-safe.
void NeutralThousandsSeparator();

}  // namespace tallix::bindings

#endif  // BINDINGS_EVALUATION_H_
