#ifndef TALLIX_EVALUATE_H_
#define TALLIX_EVALUATE_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tallix/export.h"
#include "tallix/real.h"

namespace tallix {

// The names an expression may use: a table of values or a callback. Names are
// compared byte for byte, case included.
class TALLIX_EXPORT Variables {
 public:
  // Returns the value of `name`, or nullopt to refuse it.
  using Lookup = std::function<std::optional<Real>(std::string_view name)>;

  // Knows no name: each one is refused (error 3, "Unrecognized Variable ").
  Variables() = default;

  // A table. A double is turned into a Real when its name is asked for, as
  // RealFromDouble turns it (below 2^-128 it is 0, unreported); one beyond
  // the Real range, or a NaN, then stops the calculation with EOverflow.
  //   tallix::Variables{{"A", 100}, {"rate", 0.25}}
  Variables(std::initializer_list<std::pair<const std::string, double>> values);
  Variables(std::map<std::string, double> values);  // NOLINT(google-explicit-constructor)
  Variables(std::map<std::string, Real> values);    // NOLINT(google-explicit-constructor)

  // A callback, taking the name as std::string_view and returning
  // std::optional<Real> or std::optional<double> (nullopt refuses the name).
  // It runs inside Evaluate, on the calling thread, once for each time the
  // calculation needs the name; what it throws stops the calculation and is
  // returned in Result::exception.
  //   tallix::Variables([](std::string_view name) -> std::optional<double> {
  //     if (name == "pi") return 3.14159265358979;
  //     return std::nullopt;
  //   })
  template <typename F>
  requires(std::is_invocable_r_v<std::optional<Real>, const F&, std::string_view> ||
           std::is_invocable_r_v<std::optional<double>, const F&, std::string_view>)
      Variables(F lookup) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_invocable_r_v<std::optional<Real>, const F&, std::string_view>) {
      lookup_ = std::move(lookup);
    } else {
      lookup_ = [f = std::move(lookup)](std::string_view name) { return FromDouble(f(name)); };
    }
  }

  // The value of `name`, or nullopt when it is refused. Throws what the
  // callback throws, and EOverflow for a double beyond the Real range or a
  // NaN (RealFromDouble).
  std::optional<Real> Find(std::string_view name) const;

 private:
  static std::optional<Real> FromDouble(std::optional<double> value);

  Lookup lookup_;
};

// The significant digits of a result's text unless a host asks for others:
// every host's default (the C interface's TALLIX_DEFAULT_PRECISION, Python's
// and the page's).
inline constexpr int kDefaultPrecision = 12;

// How Evaluate reads the text and writes the result.
struct Options {
  // Significant digits of Result::text, 2 to 18 (clamped; 20 acts as 18).
  int precision = kDefaultPrecision;
  // The decimal separator of Result::text; unset: the regional settings'.
  std::optional<char> decimal_separator = std::nullopt;
  // The thousands separator removed from the text, with the blanks, before
  // it is calculated; unset: the regional settings'; ' ': none, only the
  // blanks are removed. Applies to this call only, on any thread.
  std::optional<char> thousands_separator = std::nullopt;
  // Reads the numbers as typed where ',' is the decimal separator and '.'
  // the thousands separator ("1.234,5*2" is 1234.5*2): the text goes through
  // TranslateCommaDecimal (tallix/typed_numbers.h) and its translation is
  // calculated with no thousands separator, so Result::expression is the
  // translation's. A text that it refuses calculates nothing:
  // Result::exception is then a std::invalid_argument with its error. Leave
  // thousands_separator unset; decimal_separator still writes Result::text.
  bool comma_decimal = false;
  // The bound on the calculation's work, as TTallix::MaxWork; 0: none.
  std::uint64_t max_work = 0;
  // Keeps the text after each rewrite in Result::steps, as OnStep sees it.
  // Off, no step is copied; on, a long text costs its length per step, and
  // each step counts toward max_work as OnStep's texts count toward MaxWork.
  bool steps = false;
  // When set, the calculation stops as after TTallix::Cancel once *cancel is
  // true (error 8 "Calculation cancelled"); another thread may set it. The
  // flag must outlive the call; Evaluate never writes it.
  const std::atomic<bool>* cancel = nullptr;
};

// One error report, as OnError receives it.
struct Report {
  int number = 0;  // a TallixError, 1 to 8
  std::string text;

  friend bool operator==(const Report&, const Report&) = default;
};

// An exception that left the calculation, kept as a value.
struct CaughtException {
  // "EOverflow" (a number beyond the Real range), "EDivByZero" (a remainder
  // by zero); "std::invalid_argument" for a separator of the options that
  // cannot be one; "std::exception" or "unknown" for what a callback threw.
  std::string class_name;
  // The message: "Floating point overflow", "Division by zero".
  std::string message;
  // The exception itself, for std::rethrow_exception.
  std::exception_ptr pointer;
};

// Everything one calculation gave.
struct Result {
  // The value; 0 when the calculation failed.
  Real value;
  // The value written with Options::precision and the decimal separator
  // ("98", "0.333333333333", "1.09951162778E12"); "0" after a failure.
  std::string text;
  // Every error report, in the order in which it was made.
  std::vector<Report> reports;
  // Whether an error stopped the calculation or an exception left it.
  bool failed = false;
  // The exception that would have left TTallix::Calculate, if any.
  std::optional<CaughtException> exception;
  // The text as the calculation left TTallix::Expression: without blanks
  // and thousands separators ("2*(3+4)^2" for " 2 * (3+4)^2").
  std::string expression;
  // The text after each rewrite, in order, when Options::steps is set;
  // empty otherwise ({"2*7^2", "2*49", "98"} for "2*(3+4)^2").
  std::vector<std::string> steps;

  // The value as a double, exactly.
  double ToDouble() const { return value.ToDouble(); }
};

// Calculates `text` as TTallix::Calculate does, with the same reports and the
// same value, asking `variables` for every name. Never throws: an exception
// that would leave Calculate is returned in Result::exception. Runs the
// calling thread's message hook as Calculate does; calls on separate threads
// are independent. A separator of `options` that SeparatorError refuses
// calculates nothing: Result::exception is then a std::invalid_argument
// ("thousands separator '1' cannot be a separator: it is a digit"), as does
// a text that Options::comma_decimal refuses.
//   Evaluate("2*(3+4)^2").text                    -> "98"
//   Evaluate("A/3", {{"A", 100}}).text            -> "33.3333333333"
//   Evaluate("1/0").reports                       -> {{1, "Divide by Zero"}}
//   Evaluate("1e99").exception->class_name        -> "EOverflow"
//   Evaluate("1/3", {}, {.precision = 4}).text    -> "0.3333"
//   Evaluate("1 + 2", {}, {.steps = true}).steps  -> {"3"}
//   Evaluate("1,5*2", {}, {.comma_decimal = true}).text -> "3"
TALLIX_EXPORT Result Evaluate(std::string_view text, const Variables& variables = {},
                              const Options& options = {});

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_EVALUATE_H_
