// tallix.evaluate: one calculation on a fresh component, its whole outcome
// returned as an EvaluateResult.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "bindings/evaluation.h"
#include "python/src/callbacks.h"
#include "python/src/exceptions.h"
#include "python/src/module.h"
#include "python/src/text.h"
#include "tallix/numbers.h"

namespace tallix::python {
namespace {

// The outcome in Python's own objects, filled and destroyed with the GIL held. RegisterEvaluate
// exposes the fields read-only, and Evaluate fills them after the calculation has ended.
struct EvaluateResult {
  double value = 0;
  py::object text;
  py::bytes real;
  py::list errors;
  bool failed = false;
  py::object expression_after;
  py::list steps;
};

// A value from a dict: a Real's own bytes, or a float that is stored as a
// Real only when its name is asked for, so that one beyond the Real range
// stops the calculation that uses it (EOverflow), as from a callable.
using DictValue = std::variant<Real, double>;

// A plain dict is read once, so that the calculation needs no GIL for it.
// Its keys may be str or bytes whatever the text is; a value None refuses.
std::unordered_map<std::string, DictValue> ReadDict(const py::dict& variables) {
  std::unordered_map<std::string, DictValue> out;
  for (const auto& [key, value] : variables) {
    // Leaving out a None makes it the same as a missing key: the lookup then finds nothing and
    // refuses the name.
    if (value.is_none()) continue;
    if (!PyUnicode_Check(key.ptr()) && !PyBytes_Check(key.ptr())) continue;
    DictValue v = PyBytes_Check(value.ptr()) ? DictValue(RealFromPython(value))
                                             : DictValue(FloatFromPython(value));
    // 'A' and b'A' are different keys in Python but the same bytes here; emplace keeps whichever
    // the dict yields first.
    out.emplace(TextFromPython(key, "a variable name").bytes, v);
  }
  return out;
}

// Works in three stages: the arguments are converted with the GIL held, the calculation runs
// without it, and the outcome is converted with it held again. A bad argument therefore raises
// before anything is calculated.
py::object Evaluate(py::handle text_object, py::object variables, int precision, py::handle decimal,
                    py::handle thousands, bool steps) {
  const Text text = TextFromPython(text_object, "text");
  bindings::EvaluateOptions options;
  options.precision = precision;
  options.decimal = SeparatorFromPython(decimal, "decimal");
  // An empty `thousands` becomes a blank, which the calculation removes from the text in any case.
  options.thousands = SeparatorFromPython(thousands, "thousands", ' ');
  options.steps = steps;

  // The gate and the map are declared before the lookup and outlive the calculation, as the lookup
  // holds references to them.
  CallbackGate gate;
  std::unordered_map<std::string, DictValue> known;
  bindings::VariableLookup lookup;
  // Only an exact dict is copied; a subclass may define __missing__ or its own __getitem__, so it
  // is asked through Python below.
  if (PyDict_CheckExact(variables.ptr())) {
    known = ReadDict(variables.cast<py::dict>());
    lookup = [&known](const std::string& name) -> std::optional<Real> {
      const auto it = known.find(name);
      if (it == known.end()) return std::nullopt;
      if (const Real* real = std::get_if<Real>(&it->second)) return *real;
      // The lookup touches C++ data alone, so it can run with the GIL released. A float such as
      // 1e300 throws here, in the middle of the calculation, and not while the dict is read.
      return RealFromDouble(std::get<double>(it->second));
    };
  } else if (!variables.is_none()) {
    const bool is_callable = PyCallable_Check(variables.ptr()) != 0;
    // Being callable comes first: an object that can be called and also indexed is called.
    if (!is_callable && !py::hasattr(variables, "__getitem__")) {
      throw py::type_error("variables must be a mapping, a callable or None");
    }
    lookup = [&gate, &variables, &text, is_callable](const std::string& name) {
      // The lambda names its return type because it returns both nullopt and a Real, which would
      // not deduce to one type.
      return gate.Call([&]() -> std::optional<Real> {
        // The name is shown to Python in the type of the text, so a text given as bytes asks for
        // b'A' and not 'A'.
        const py::object key = TextToPython(name, text.kind);
        py::object found;
        if (is_callable) {
          found = variables(key);
        } else {
          try {
            found = variables[key];
          } catch (py::error_already_set& e) {
            // Only a KeyError means that the name is unknown; another exception goes on to the
            // gate, which keeps it for Rethrow.
            if (!e.matches(PyExc_KeyError)) throw;
            return std::nullopt;
          }
        }
        if (found.is_none()) return std::nullopt;
        return RealFromPython(found);
      });
    };
  }

  bindings::Evaluation outcome;
  try {
    // The release ends with the try block, before the handler runs, so Rethrow has the GIL it
    // needs.
    py::gil_scoped_release release;
    outcome = bindings::Evaluate(text.bytes, options, lookup);
  } catch (const CallbackGate::CallbackRaised&) {
    gate.Rethrow();
  }

  EvaluateResult result;
  result.value = outcome.value.ToDouble();
  // The value's text is str even for a bytes text; the reports, steps and expression below follow
  // the text's type.
  result.text = TextToPython(outcome.text, TextKind::kStr);
  result.real = RealToBytes(outcome.value);
  for (const bindings::Report& report : outcome.errors) {
    result.errors.append(py::make_tuple(report.number, TextToPython(report.text, text.kind)));
  }
  result.failed = outcome.failed;
  result.expression_after = TextToPython(outcome.expression_after, text.kind);
  for (const std::string& step : outcome.steps) result.steps.append(TextToPython(step, text.kind));
  // Cast before the exception check, because a calculator exception carries this object as its
  // `result`.
  py::object object = py::cast(std::move(result));
  if (!outcome.exception_class.empty()) {
    RaiseCalculatorError(outcome.exception_class, outcome.exception_message, object);
  }
  return object;
}

}  // namespace

void RegisterEvaluate(py::module_& m) {
  py::class_<EvaluateResult>(m, "EvaluateResult", "The whole outcome of one tallix.evaluate call.")
      .def_readonly("value", &EvaluateResult::value,
                    "The result as a float (exact: every Real is a float); 0.0 after an error.")
      .def_readonly("text", &EvaluateResult::text,
                    "The value written with the precision and decimal separator asked for.")
      .def_readonly("real", &EvaluateResult::real, "The value's 6 bytes, as the Real stores them.")
      .def_readonly("errors", &EvaluateResult::errors,
                    "Every report, in order, as (number, text) tuples.")
      .def_readonly("failed", &EvaluateResult::failed,
                    "Whether an error stopped the calculation (the component's ErrorFlag) or an "
                    "exception left it.")
      .def_readonly("expression_after", &EvaluateResult::expression_after,
                    "The expression as the calculation cleaned it (blanks and thousands "
                    "separators removed).")
      .def_readonly("steps", &EvaluateResult::steps,
                    "The text after each rewrite, when steps=True was given; else empty.")
      .def("__repr__", [](const EvaluateResult& r) {
        // `real` and `steps` are left out of the repr.
        return py::str(
                   "EvaluateResult(value={!r}, text={!r}, errors={!r}, failed={!r}, "
                   "expression_after={!r})")
            .format(r.value, r.text, r.errors, r.failed, r.expression_after);
      });

  m.def(
      "evaluate", &Evaluate, py::arg("text"), py::arg("variables") = py::none(), py::kw_only(),
      py::arg("precision") = 12, py::arg("decimal") = ".", py::arg("thousands") = ",",
      py::arg("steps") = false,
      R"doc(evaluate(text, variables=None, *, precision=12, decimal='.', thousands=',', steps=False)
--

Calculate `text` and return its whole outcome as an EvaluateResult.

text       str or bytes; bytes need not be UTF-8 (the calculator works on
           bytes). The texts in the result have the type of `text`.
variables  a mapping from name to number, or a callable name -> number; None
           as a value (or a missing key) refuses the name, which the
           calculator reports as error 3. Without variables every name is
           refused. A number is a float, an int or anything with __float__
           (not a str), or the 6 bytes of a Real.
precision  significant digits of result.text, 2 to 18 (outside, the nearest).
decimal    decimal separator of result.text.
thousands  removed from the text before it is calculated; '' removes none.
steps      also record the text after each rewrite in result.steps (a copy
           of the text per step: for long texts, Tallix.on_step instead).

Errors the calculator reports do not raise: they are in result.errors. A
number beyond the range of Real raises tallix.EOverflow and a remainder by
zero tallix.EDivByZero; the exception's `result` attribute holds the outcome
so far. An exception raised by `variables` leaves evaluate unchanged.

>>> tallix.evaluate('2*(3+4)^2').value
98.0
>>> tallix.evaluate('A*B', {'A': 100}).errors
[(3, 'Unrecognized Variable B')])doc");
}

}  // namespace tallix::python
