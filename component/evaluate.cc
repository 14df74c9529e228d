// Evaluate: one TTallix per call, its events gathered into the Result.
#include "tallix/evaluate.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "component/evaluate_internal.h"
#include "component/tallix_core.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"
#include "tallix/typed_numbers.h"

namespace tallix {
namespace {

// Looks names up in a map, giving its mapped type.
template <typename Map>
auto TableLookup(Map values) {
  // The closure owns the map, so the lookup stays usable after the caller's map is gone.
  return [values = std::move(values)](std::string_view name) {
    using Value = typename Map::mapped_type;
    // The map's keys are std::string and its default comparison cannot take a string_view, so each
    // lookup builds a key. Names match exactly, case included.
    const auto it = values.find(std::string(name));
    return it == values.end() ? std::optional<Value>() : std::optional<Value>(it->second);
  };
}

}  // namespace

namespace detail {

CaughtException CurrentException() {
  CaughtException caught;
  // Taken before the rethrow, so that the original can be raised again even where only "unknown"
  // is known of it.
  caught.pointer = std::current_exception();
  try {
    // Rethrows what the caller is handling to sort it by type. With nothing being handled, a bare
    // throw ends the program through std::terminate.
    throw;
  } catch (const Exception& e) {
    caught.class_name = e.ClassName();
    caught.message = e.Message();
  } catch (const std::exception& e) {
    caught.class_name = "std::exception";
    caught.message = e.what();
  } catch (...) {
    caught.class_name = "unknown";
  }
  return caught;
}

namespace {

// Why the separator `which` of the options cannot be used, or nullopt.
std::optional<std::string> SeparatorProblem(const char* which, std::optional<char> separator) {
  if (!separator) return std::nullopt;
  const std::optional<std::string> why = SeparatorError(*separator);
  if (!why) return std::nullopt;
  return std::string(which) + " separator '" + *separator + "' cannot be a separator: it is " +
         *why;
}

// Builds the exception without throwing it. StatusOf compares class_name with this exact text to
// give kInvalidArgument, so the two must change together.
CaughtException InvalidArgument(const std::string& message) {
  return CaughtException{"std::invalid_argument", message,
                         std::make_exception_ptr(std::invalid_argument(message))};
}

}  // namespace

std::optional<CaughtException> InvalidOptions(const Options& options) {
  // A blank thousands separator is none: the blanks go anyway.
  std::optional<std::string> problem =
      options.thousands_separator == ' '
          ? std::nullopt
          : SeparatorProblem("thousands", options.thousands_separator);
  if (!problem) problem = SeparatorProblem("decimal", options.decimal_separator);
  // Even a blank thousands separator, accepted above, conflicts with comma_decimal. The options
  // that ReadTypedNumbers leaves still pass, since it clears the flag as it sets the blank.
  if (!problem && options.comma_decimal && options.thousands_separator) {
    problem = "comma_decimal sets the thousands separator: leave thousands_separator unset";
  }
  if (!problem) return std::nullopt;
  return InvalidArgument(*problem);
}

std::optional<CaughtException> ReadTypedNumbers(std::string& text, Options& options) {
  if (!options.comma_decimal) return std::nullopt;
  TypedText typed = TranslateCommaDecimal(text);
  // A refusal returns before `text` and `options` are assigned.
  if (typed.error) return InvalidArgument(*typed.error);
  text = std::move(typed.text);
  // Keeps the text from being translated twice: a Formula may hand both on to Evaluate, which
  // looks at this flag again.
  options.comma_decimal = false;
  // No thousands separator: the translation has removed the typed ones, and
  // a ',' left in a name stays part of it.
  options.thousands_separator = ' ';
  return std::nullopt;
}

}  // namespace detail

Variables::Variables(std::initializer_list<std::pair<const std::string, double>> values)
    : Variables(std::map<std::string, double>(values)) {}

Variables::Variables(std::map<std::string, double> values) {
  // The conversion to Real happens at the lookup, so a value that no expression asks for is never
  // converted.
  lookup_ = [table = TableLookup(std::move(values))](std::string_view name) {
    return FromDouble(table(name));
  };
}

Variables::Variables(std::map<std::string, Real> values)
    : lookup_(TableLookup(std::move(values))) {}

std::optional<Real> Variables::Find(std::string_view name) const {
  // Without a lookup, every name is unknown.
  return lookup_ ? lookup_(name) : std::nullopt;
}

std::optional<Real> Variables::FromDouble(std::optional<double> value) {
  return value ? std::optional<Real>(RealFromDouble(*value)) : std::nullopt;
}

namespace {

// Calculates `text` as it is, with `options` valid and their typed numbers
// already read.
Result Calculate(std::string_view text, const Variables& variables, const Options& options) {
  Result result;
  RegionalSettings separators = CurrentRegionalSettings();
  // Each option replaces its own separator alone: with only decimal_separator set, the thousands
  // separator stays the current regional one.
  if (options.thousands_separator) separators.thousands_separator = *options.thousands_separator;
  if (options.decimal_separator) separators.decimal_separator = *options.decimal_separator;
  const ThreadRegionalSettings for_this_call(separators);

  // Declared outside the try, because its value, error flag and expression are read even after an
  // exception.
  TTallix calc(nullptr);
  try {
    calc.Expression = std::string(text);
    calc.MaxWork = options.max_work;
    detail::TallixCore::WatchCancel(calc, options.cancel);
    calc.OnGetVariable = [&variables](std::string name, Real& value, bool& accepted) {
      // An unknown name leaves `value` and `accepted` as they came.
      if (const std::optional<Real> known = variables.Find(name)) {
        value = *known;
        accepted = true;
      }
    };
    calc.OnError = [&result](int number, std::string report) {
      result.reports.push_back(Report{number, std::move(report)});
    };
    if (options.steps) {
      calc.OnStep = [&result](const std::string& step) { result.steps.push_back(step); };
    }
    calc.Calculate();
  } catch (...) {
    // Reports and steps gathered before the throw stay in the result.
    result.exception = detail::CurrentException();
  }
  result.value = calc.Value();
  result.failed = calc.ErrorFlag() || result.exception.has_value();
  result.text = FormatNumber(result.value, options.precision, separators.decimal_separator);
  // Read back from the calculator, since calculating can rewrite the expression.
  result.expression = std::move(calc.Expression);
  return result;
}

}  // namespace

Result Evaluate(std::string_view text, const Variables& variables, const Options& options) {
  std::optional<CaughtException> invalid = detail::InvalidOptions(options);
  std::string translated;
  Options in_force;
  if (!invalid && options.comma_decimal) {
    translated = text;
    in_force = options;
    invalid = detail::ReadTypedNumbers(translated, in_force);
    // The view now points into `translated`, which must therefore outlive the calculation.
    text = translated;
  }
  Result result;
  if (invalid) {
    result.exception = std::move(invalid);
    result.failed = true;
    // Written directly, as the decimal separator may be what was refused. The expression stays
    // empty.
    result.text = "0";
    return result;
  }
  // Asks `options`, because the flag in `in_force` is cleared by now. Without comma_decimal,
  // `in_force` was never filled.
  return Calculate(text, variables, options.comma_decimal ? in_force : options);
}

}  // namespace tallix
