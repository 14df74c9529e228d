#ifndef BINDINGS_EVALUATION_H_
#define BINDINGS_EVALUATION_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/real.h"

namespace tallix::detail {
class ThreadRegionalSettings;
}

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
  bool failed = false;  // an error stopped the calculation or an exception left it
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
// unchanged. The separators hold for this call only, on any thread.
Evaluation Evaluate(std::string_view text, const EvaluateOptions& options,
                    const VariableLookup& lookup);

// Makes `thousands` the thousands separator on the calling thread while it
// lives (a blank: none but the blanks), whatever the process-wide one is.
class ThousandsForThisThread {
 public:
  explicit ThousandsForThisThread(char thousands);
  ~ThousandsForThisThread();
  ThousandsForThisThread(const ThousandsForThisThread&) = delete;
  ThousandsForThisThread& operator=(const ThousandsForThisThread&) = delete;

 private:
  std::unique_ptr<detail::ThreadRegionalSettings> override_;
};

}  // namespace tallix::bindings

#endif  // BINDINGS_EVALUATION_H_
