// tallix.evaluate: tallix::Evaluate for Python, its whole outcome returned as
// a frozen EvaluateResult.
#include <pybind11/stl.h>

#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "python/src/callbacks.h"
#include "python/src/conversions.h"
#include "python/src/evaluate_result.h"
#include "python/src/exceptions.h"
#include "python/src/interrupt_watch.h"
#include "python/src/module.h"
#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::python {
namespace {

// A value: its fields never change, and two results with the same fields are
// equal and hash alike, so results can be compared, kept in sets and read
// back from their repr.
class EvaluateResult {
 public:
  // Brings the arguments to fixed types: `value` to float, `failed` to bool, `errors` and `steps`
  // to tuples. A result built in Python with value=98 and errors=[] thus equals one from
  // ResultToPython with 98.0 and (), given the same other fields.
  EvaluateResult(py::object value, py::object text, py::object real, py::object errors,
                 py::object failed, py::object expression_after, py::object steps)
      : fields_(py::make_tuple(py::float_(std::move(value)), std::move(text), std::move(real),
                               py::tuple(std::move(errors)), py::bool_(std::move(failed)),
                               std::move(expression_after), py::tuple(std::move(steps)))) {}

  // The order is that of the tuple built above and of kDocs in RegisterEvaluate; a name moved here
  // alone would show another field's value.
  static constexpr const char* kNames[] = {
      "value", "text", "real", "errors", "failed", "expression_after", "steps"};

  py::object Field(std::size_t i) const { return fields_[i]; }
  bool Equals(const EvaluateResult& other) const { return fields_.equal(other.fields_); }
  // Raises TypeError when a field holds something unhashable, such as a list inside `errors`.
  py::int_ Hash() const { return py::int_(py::hash(fields_)); }
  // Writes the fields as keyword arguments, beginning with EvaluateResult(value=98.0, text=, so
  // that the text is a call the constructor accepts.
  std::string Repr() const {
    std::string out = "EvaluateResult(";
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      out += std::string(i ? ", " : "") + kNames[i] + "=" + std::string(py::repr(fields_[i]));
    }
    return out + ")";
  }

 private:
  // The whole state: one tuple gives equality, hashing and field access without a separate rule
  // for each field.
  py::tuple fields_;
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
    if (value.is_none()) continue;
    if (!PyUnicode_Check(key.ptr()) && !PyBytes_Check(key.ptr())) continue;
    // Bytes become a Real at once and a wrong length raises here; a float is only held, its range
    // being tested on lookup.
    DictValue v = PyBytes_Check(value.ptr()) ? DictValue(RealFromPython(value))
                                             : DictValue(FloatFromPython(value));
    // Keys are compared as bytes from here on, so of 'A' and b'A' the one met first stays.
    out.emplace(TextFromPython(key, "a variable name").bytes, v);
  }
  return out;
}

// Converts and checks each argument with the GIL held, calculates without it, then settles what to
// raise: first what the gate kept, then the calculator's own exception, and otherwise returns the
// result.
py::object EvaluatePy(py::handle text_object, py::object variables, int precision,
                      py::handle decimal, py::handle thousands, py::handle max_work, bool steps) {
  const Text text = TextFromPython(text_object, "text");
  Options options;
  options.precision = PrecisionFromPython(precision);
  options.decimal_separator = SeparatorFromPython(decimal, "decimal");
  // A blank stands for '', as blanks are removed from the text anyway.
  options.thousands_separator = SeparatorFromPython(thousands, "thousands", ' ');
  options.max_work = MaxWorkFromPython(max_work);
  options.steps = steps;

  CallbackGate gate;
  std::unordered_map<std::string, DictValue> known;
  Variables lookup;
  // A dict subclass goes to the branch below, where its own __getitem__ or __missing__ takes
  // effect.
  if (PyDict_CheckExact(variables.ptr())) {
    known = ReadDict(variables.cast<py::dict>());
    lookup = Variables([&known](std::string_view name) -> std::optional<Real> {
      // The map is keyed by std::string, so the view is copied for each search.
      const auto it = known.find(std::string(name));
      if (it == known.end()) return std::nullopt;
      if (const Real* real = std::get_if<Real>(&it->second)) return *real;
      return RealFromDouble(std::get<double>(it->second));
    });
  } else if (!variables.is_none()) {
    const bool is_callable = PyCallable_Check(variables.ptr()) != 0;
    if (!is_callable && !py::hasattr(variables, "__getitem__")) {
      throw py::type_error("variables must be a mapping, a callable or None");
    }
    lookup = Variables([&gate, &variables, &text, is_callable](std::string_view name) {
      // Runs with the GIL released until the gate takes it for the length of one question, so
      // other Python threads can run between two names.
      return gate.Call([&]() -> std::optional<Real> {
        const py::object key = TextToPython(name, text.kind);
        py::object found;
        if (is_callable) {
          found = variables(key);
        } else {
          try {
            found = variables[key];
          } catch (py::error_already_set& e) {
            // An error other than KeyError must reach the gate, or a fault in the mapping would
            // pass for an unknown name.
            if (!e.matches(PyExc_KeyError)) throw;
            return std::nullopt;
          }
        }
        if (found.is_none()) return std::nullopt;
        return RealFromPython(found);
      });
    });
  }

  // Declared before the watch, so destroyed after it: the watch's function holds a reference to
  // the flag. It is atomic because it can be set while the calculation reads it.
  std::atomic<bool> cancel{false};
  options.cancel = &cancel;
  const InterruptWatch interrupts(gate, [&cancel] { cancel.store(true); });
  Result outcome;
  {
    // The block ends the release, so that the gate and the conversions below have the GIL.
    py::gil_scoped_release release;
    outcome = Evaluate(text.bytes, lookup, options);
  }
  // Comes before RaiseKeptException, whose handler knows only the calculator's exceptions.
  if (gate.Raised()) gate.Rethrow();
  py::object result = ResultToPython(outcome, text.kind);
  RaiseKeptException(outcome, result);
  return result;
}

}  // namespace

// Needs the GIL, as it creates Python objects throughout; Formula's calls use it as well as
// evaluate.
py::object ResultToPython(const Result& outcome, TextKind kind) {
  // A tuple made by size starts with empty slots, so the loop must fill all of them before the
  // tuple is used.
  py::tuple errors(outcome.reports.size());
  for (std::size_t i = 0; i < outcome.reports.size(); ++i) {
    const Report& report = outcome.reports[i];
    errors[i] = py::make_tuple(report.number, TextToPython(report.text, kind));
  }
  py::tuple steps(outcome.steps.size());
  for (std::size_t i = 0; i < outcome.steps.size(); ++i) {
    steps[i] = TextToPython(outcome.steps[i], kind);
  }
  return py::cast(
      EvaluateResult(py::float_(outcome.ToDouble()), TextToPython(outcome.text, TextKind::kStr),
                     RealToBytes(outcome.value), std::move(errors), py::bool_(outcome.failed),
                     TextToPython(outcome.expression, kind), std::move(steps)));
}

void RaiseKeptException(const Result& outcome, py::object result) {
  if (!outcome.exception) return;
  try {
    // Rethrowing recovers the type of the exception, from which the class name and message are
    // read. One not derived from Exception passes through the handler to the caller.
    std::rethrow_exception(outcome.exception->pointer);
  } catch (const Exception& e) {
    RaiseCalculatorError(e.ClassName(), e.Message(), std::move(result));
  }
}

void RegisterEvaluate(py::module_& m) {
  py::class_<EvaluateResult> result(
      m, "EvaluateResult",
      R"doc(EvaluateResult(value, text, real, errors, failed, expression_after, steps=())
--

The whole outcome of one tallix.evaluate call: a frozen value, equal to
another with the same fields, hashable, and read back from its repr.)doc");
  // Takes the fields in the order of kNames, which lets the text of a repr be evaluated back into
  // an equal result.
  result.def(py::init<py::object, py::object, py::object, py::object, py::object, py::object,
                      py::object>(),
             py::arg("value"), py::arg("text"), py::arg("real"), py::arg("errors"),
             py::arg("failed"), py::arg("expression_after"), py::arg("steps") = py::tuple());
  static constexpr const char* kDocs[] = {
      "The result as a float (exact: every Real is a float); 0.0 after an error.",
      "The value written with the precision and decimal separator asked for.",
      "The value's 6 bytes, as the Real stores them.",
      "Every report, in order, as (number, text) tuples.",
      "Whether an error stopped the calculation (the component's ErrorFlag) or an exception left "
      "it.",
      "The expression as the calculation cleaned it (blanks and thousands separators removed).",
      "The text after each rewrite, when steps=True was given; else empty.",
  };
  for (std::size_t i = 0; i < std::size(EvaluateResult::kNames); ++i) {
    // `i` is captured by value since the getter is called long after the loop has ended.
    result.def_property_readonly(
        EvaluateResult::kNames[i], [i](const EvaluateResult& r) { return r.Field(i); }, kDocs[i]);
  }
  // pybind11 sets __hash__ to None on a class given __eq__ alone, so the __hash__ must stay with
  // it.
  result
      .def(
          "__eq__",
          [](const EvaluateResult& a, py::object b) -> py::object {
            // NotImplemented lets Python try the other operand and then fall back to identity, so
            // result == 3 is False rather than an error.
            if (!py::isinstance<EvaluateResult>(b))
              return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(a.Equals(b.cast<const EvaluateResult&>()));
          },
          py::is_operator())
      .def("__hash__", &EvaluateResult::Hash)
      .def("__repr__", &EvaluateResult::Repr);

  m.def(
      "evaluate", &EvaluatePy, py::arg("text"), py::arg("variables") = py::none(), py::kw_only(),
      py::arg("precision") = 12, py::arg("decimal") = ".", py::arg("thousands") = ",",
      py::arg("max_work") = 0, py::arg("steps") = false,
      R"doc(evaluate(text, variables=None, *, precision=12, decimal='.', thousands=',', max_work=0, steps=False)
--

Calculate `text` and return its whole outcome as an EvaluateResult.

text       str or bytes; bytes need not be UTF-8 (the calculator works on
           bytes). The texts in the result have the type of `text`.
variables  a mapping from name to number, or a callable name -> number; None
           as a value (or a missing key) refuses the name, which the
           calculator reports as error 3. Without variables every name is
           refused. A number is a float, an int or anything with __float__
           (not a str), or the 6 bytes of a Real.
precision  significant digits of result.text, 2 to 18 (ValueError outside).
decimal    decimal separator of result.text: one ASCII character that the
           calculator does not read as part of an expression.
thousands  removed from the text before it is calculated; '' removes none.
max_work   the bound on the calculation's work, as Tallix.max_work; 0: none.
steps      also record the text after each rewrite in result.steps (a copy
           of the text per step: for long texts, Tallix.on_step instead).

Errors the calculator reports do not raise: they are in result.errors. A
number beyond the range of Real raises tallix.EOverflow and a remainder by
zero tallix.EDivByZero; the exception's `result` attribute holds the outcome
so far. An exception raised by `variables` leaves evaluate unchanged.
Ctrl-C (a KeyboardInterrupt) on the main thread cancels the calculation and
raises. A separator that `tallix --thousands` or `--decimal` refuses raises
ValueError with its message.

>>> tallix.evaluate('2*(3+4)^2').value
98.0
>>> tallix.evaluate('A*B', {'A': 100}).errors
((3, 'Unrecognized Variable B'),))doc");
}

}  // namespace tallix::python
