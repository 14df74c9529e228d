// The calculator for JavaScript: tallix.js wraps these functions into the
// same shape as the Python module's evaluate.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/typed_numbers.h"
#include "web/src/result_js.h"

namespace tallix::web {
namespace {

using emscripten::val;

// Thrown when the JavaScript lookup raised; tallix.js rethrows what it kept.
struct CallbackRaised {};

// `lookup(name)` returns a number, null to refuse, or false when the host's
// callback threw (tallix.js keeps the exception). Returns null in that case.
// `max_work` comes as a double, which holds every bound a page asks for.
val EvaluateJs(const std::string& text, val lookup, int precision, const std::string& decimal,
               const std::string& thousands, double max_work, bool steps) {
  Options options;
  options.precision = precision;
  options.decimal_separator = Separator(decimal, '.');
  options.thousands_separator = Separator(thousands, ' ');
  options.max_work = static_cast<std::uint64_t>(max_work);
  options.steps = steps;
  const Variables variables = lookup.isNull() ? Variables() : LookupFromJs(lookup);
  return ResultOrNull(Evaluate(text, variables, options));
}

std::string FormatNumberJs(double value, int precision, const std::string& decimal) {
  return FormatNumber(RealFromDouble(value), precision, Separator(decimal, '.'));
}

// {code, value}: code 0 when the whole text is a number.
val ParseNumberJs(const std::string& text) {
  Real value;
  int code = 0;
  ParseOperand(text, value, code);
  val out = val::object();
  out.set("code", code);
  out.set("value", value.ToDouble());
  return out;
}

// Runs `f`, turning the calculator's exceptions into {type, message}.
template <typename F>
val Guarded(F f) {
  val out = val::object();
  try {
    out.set("result", f());
    out.set("exception", val::null());
  } catch (const Exception& e) {
    val exception = val::object();
    exception.set("type", std::string(e.ClassName()));
    exception.set("message", e.Message());
    out.set("exception", exception);
  }
  return out;
}

// Why the first byte of `c` (a one-character string, as UTF-8) cannot be a
// separator, or null when it can.
val SeparatorErrorJs(const std::string& c) {
  if (c.empty()) return val::null();
  const std::optional<std::string> why = SeparatorError(c[0]);
  return why ? val(*why) : val::null();
}

// {text, error, position}: the translation, or null and why not with the
// refused number's position (from 1, in bytes of the UTF-8 text).
val TranslateCommaDecimalJs(const std::string& typed) {
  const TypedText translated = TranslateCommaDecimal(typed);
  val out = val::object();
  out.set("text", translated.error ? val::null() : val(translated.text));
  out.set("error", translated.error ? val(*translated.error) : val::null());
  out.set("position", static_cast<double>(translated.position));
  return out;
}

}  // namespace

Variables LookupFromJs(const val& lookup) {
  return Variables([lookup](std::string_view name) -> std::optional<Real> {
    const val answer = lookup(std::string(name));
    if (answer.isNumber()) return RealFromDouble(answer.as<double>());
    if (answer.isNull()) return std::nullopt;
    throw CallbackRaised{};
  });
}

val ResultOrNull(const Result& result) {
  if (result.exception) {
    try {
      std::rethrow_exception(result.exception->pointer);
    } catch (const CallbackRaised&) {
      return val::null();
    } catch (...) {
      // The calculator's own, returned as a value.
    }
  }
  return ResultToJs(result);
}

val ResultToJs(const Result& e) {
  val out = val::object();
  out.set("value", e.ToDouble());
  out.set("text", e.text);
  val real = val::array();
  for (const auto b : e.value.Bytes()) real.call<void>("push", static_cast<int>(b));
  out.set("real", real);
  val errors = val::array();
  for (const Report& r : e.reports) {
    val pair = val::array();
    pair.call<void>("push", r.number);
    pair.call<void>("push", r.text);
    errors.call<void>("push", pair);
  }
  out.set("errors", errors);
  out.set("failed", e.failed);
  out.set("expression_after", e.expression);
  val steps = val::array();
  for (const std::string& s : e.steps) steps.call<void>("push", s);
  out.set("steps", steps);
  out.set("exception", val::null());
  if (e.exception) {
    val exception = val::object();
    exception.set("type", e.exception->class_name);
    exception.set("message", e.exception->message);
    out.set("exception", exception);
  }
  return out;
}

EMSCRIPTEN_BINDINGS(tallix) {
  emscripten::constant("DEFAULT_PRECISION", tallix::kDefaultPrecision);
  emscripten::function("separatorError", &SeparatorErrorJs);
  emscripten::function("evaluate", &EvaluateJs);
  emscripten::function("translateCommaDecimal", &TranslateCommaDecimalJs);
  emscripten::function(
      "formatNumber", +[](double value, int precision, std::string decimal) {
        return Guarded([&] { return val(FormatNumberJs(value, precision, decimal)); });
      });
  emscripten::function(
      "parseNumber",
      +[](std::string text) { return Guarded([&] { return ParseNumberJs(text); }); });
}

}  // namespace tallix::web
