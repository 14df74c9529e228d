// tallix.evaluate: tallix::Evaluate for Python, its whole outcome returned as
// a frozen EvaluateResult.
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "python/src/arguments.h"
#include "python/src/callbacks.h"
#include "python/src/conversions.h"
#include "python/src/evaluate_result.h"
#include "python/src/exceptions.h"
#include "python/src/interrupt_watch.h"
#include "python/src/memory.h"
#include "python/src/module.h"
#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/formula.h"
#include "tallix/numbers.h"

namespace tallix::python {
namespace {

// A value: its fields never change, and two results with the same fields are
// equal and hash alike, so results can be compared, kept in sets and read
// back from their repr.
class EvaluateResult {
 public:
  // The fields live in one Python tuple, which supplies equality and hashing in one go. Their
  // order must stay that of kNames, because Field and Repr pair the two by position and Float
  // reads positions 0, 3 and 4 directly.
  EvaluateResult(py::float_ value, py::str text, py::bytes real, py::tuple errors, py::bool_ failed,
                 py::object expression_after, py::tuple steps)
      : fields_(py::make_tuple(std::move(value), std::move(text), std::move(real),
                               std::move(errors), std::move(failed), std::move(expression_after),
                               std::move(steps))) {}

  // The signature in FromPython and kDocs in RegisterEvaluate repeat this order; a field added or
  // moved here has to be added or moved there and in the constructor as well.
  static constexpr const char* kNames[] = {
      "value", "text", "real", "errors", "failed", "expression_after", "steps"};

  // EvaluateResult(value, text, real, errors, failed, expression_after,
  // steps=()) from Python, each field checked for its type.
  static EvaluateResult FromPython(const py::args& args, const py::kwargs& keywords);

  py::object Field(std::size_t i) const { return fields_[i]; }
  bool Equals(const EvaluateResult& other) const { return fields_.equal(other.fields_); }
  py::int_ Hash() const { return py::int_(py::hash(fields_)); }
  std::string Repr() const {
    std::string out = "EvaluateResult(";
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      // Written as a call with keywords, so the repr starts like EvaluateResult(value=3.0,
      // text='3', and each field shows its own repr.
      out += std::string(i ? ", " : "") + kNames[i] + "=" + std::string(py::repr(fields_[i]));
    }
    return out + ")";
  }

  // float(result): the value of a calculation that did not fail.
  py::float_ Float() const {
    // Position 4 is `failed` and position 0 the value.
    if (!fields_[4].cast<bool>()) return fields_[0];
    const py::tuple errors = fields_[3];
    std::string why;
    // A result can be marked failed and still have no reports, so the message names an error only
    // when there is one. Just the first is quoted: errors of ((5, 'x'),) add " (error 5 'x')".
    if (!errors.empty()) {
      const py::tuple first = errors[0];
      why =
          " (error " + std::string(py::str(first[0])) + " " + std::string(py::repr(first[1])) + ")";
    }
    throw py::value_error("the calculation failed" + why + ": the result has no value");
  }

 private:
  py::tuple fields_;
};

EvaluateResult EvaluateResult::FromPython(const py::args& args, const py::kwargs& keywords) {
  static const Signature signature{
      "EvaluateResult()",
      {"value", "text", "real", "errors", "failed", "expression_after", "steps"},
      7,
      6};
  // From here on the arguments are known by position, in the order of the signature.
  const std::vector<py::object> a = Bind(signature, args, keywords);
  // An int is accepted and stored as a float, so 3 becomes 3.0; a bool passes as an int does. One
  // too large for a double raises OverflowError below.
  if (!PyFloat_Check(a[0].ptr()) && !PyLong_Check(a[0].ptr()))
    RaiseTypeError("value", "float", a[0]);
  const double value = PyFloat_AsDouble(a[0].ptr());
  if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  if (!PyUnicode_Check(a[1].ptr())) RaiseTypeError("text", "str", a[1]);
  // The type test must come first, since PyBytes_GET_SIZE does not check what it is given.
  if (!PyBytes_Check(a[2].ptr()) || PyBytes_GET_SIZE(a[2].ptr()) != Real::kSize) {
    RaiseTypeError("real", "the 6 bytes of a Real", a[2]);
  }
  // Copies an iterable into a tuple, so that a list the caller changes later cannot change the
  // result. str and bytes are refused although they are iterable: steps="abc" would otherwise turn
  // into ('a', 'b', 'c').
  auto sequence = [](const py::object& object, const char* what, const char* accepts) {
    if (PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr()) ||
        !py::isinstance<py::iterable>(object)) {
      RaiseTypeError(what, accepts, object);
    }
    return py::tuple(object);
  };
  py::tuple errors = sequence(a[3], "errors", "an iterable of (number, text) pairs");
  for (const py::handle pair : errors) {
    // Only the shape of a pair is checked, not the types of its two items.
    if (!PyTuple_Check(pair.ptr()) || PyTuple_GET_SIZE(pair.ptr()) != 2) {
      RaiseTypeError("each of errors", "a (number, text) tuple", pair);
    }
  }
  // An int or NumPy's bool is accepted too, but what gets stored is a Python bool.
  const bool failed = FlagFromPython(a[4], "failed");
  (void)TextFromPython(a[5], "expression_after");
  // A null object means that `steps` was not given, which leaves the empty tuple.
  py::tuple steps = a[6] ? sequence(a[6], "steps", "an iterable of texts") : py::tuple();
  return EvaluateResult(py::float_(value), a[1], a[2], std::move(errors), py::bool_(failed), a[5],
                        std::move(steps));
}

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
    // A key of another type, such as the number 1, cannot match a name, so its entry is skipped
    // and its value is not examined.
    if (!PyUnicode_Check(key.ptr()) && !PyBytes_Check(key.ptr())) continue;
    const Describe what = [&key] { return "the value of " + std::string(py::repr(key)); };
    // Both conversions run for every entry kept, so a value of the wrong type or bytes of the
    // wrong length raise here, even under a name the text does not use. Only the range check of a
    // float waits for the lookup.
    DictValue v = PyBytes_Check(value.ptr()) ? DictValue(RealFromPython(value, what))
                                             : DictValue(FloatFromPython(value, what));
    // 'A' and b'A' are two keys in Python but the same bytes here; emplace keeps the one that
    // comes first in the dict.
    out.emplace(TextFromPython(key, "a variable name").bytes, v);
  }
  return out;
}

// Raises TypeError for a keyword that is none of the names in the text, as
// a Formula of the text does: a misspelt option would otherwise pass for a
// value that nothing asks for.
void CheckKeywords(const Text& text, const Options& options, const py::dict& values) {
  // Built only for its list of names, with the options of the call, so that the text is read under
  // the same settings as in the calculation.
  const Formula formula(text.bytes, options);
  const std::vector<std::string>& names = formula.Names();
  for (const auto& [key, value] : values) {
    const std::string name = TextFromPython(key, "a keyword").bytes;
    // Names are compared byte for byte, so case counts.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    std::string known;
    for (const std::string& n : names) {
      // The names are shown in the type of the text: for a bytes text the message lists b'A', not
      // 'A'.
      known += (known.empty() ? "" : ", ") + std::string(py::repr(TextToPython(n, text.kind)));
    }
    throw py::type_error("evaluate() got an unexpected keyword argument " +
                         std::string(py::repr(key)) +
                         " (the names of the text: " + (known.empty() ? "none" : known) + ")");
  }
}

// The arguments of tallix.evaluate, in order; `values` holds its keywords.
py::object EvaluatePy(py::handle text_object, py::object variables, py::handle precision,
                      py::handle decimal, py::handle thousands, py::handle comma_decimal,
                      py::handle max_work, py::handle steps, py::dict values) {
  PrepareThread();
  const Text text = TextFromPython(text_object, "text");
  Options options;
  options.precision = PrecisionFromPython(precision);
  options.decimal_separator = SeparatorFromPython(decimal, "decimal");
  // An empty `thousands` stands for a blank, whereas an empty `decimal` is refused, having no such
  // replacement.
  options.thousands_separator = SeparatorFromPython(thousands, "thousands", ' ');
  // Needs the thousands separator read just before. When the flag is accepted that separator is
  // ',', and the next line clears it, so the calculation gets comma_decimal with no thousands
  // separator set.
  options.comma_decimal = CommaDecimalFromPython(comma_decimal, *options.thousands_separator);
  if (options.comma_decimal) options.thousands_separator.reset();
  options.max_work = MaxWorkFromPython(max_work);
  options.steps = FlagFromPython(steps, "steps");
  if (!values.empty()) {
    // A text whose typed numbers are refused raises its ValueError here, before CheckKeywords
    // reads the names from it.
    if (options.comma_decimal) CheckTypedNumbers(text.bytes);
    if (!variables.is_none()) {
      throw py::type_error("give the values as a mapping or as keywords, not both");
    }
    CheckKeywords(text, options, values);
    // From here on keywords are handled exactly as a mapping passed in `variables`.
    variables = values;
  }

  // Declared ahead of the lookup and the interrupt watch, which both refer to it and so must not
  // outlive it.
  CallbackGate gate;
  // Declared outside the branch that fills it, because `lookup` keeps a reference to it until
  // Evaluate returns.
  std::unordered_map<std::string, DictValue> known;
  Variables lookup;
  // Exact dicts only: a subclass may define __missing__ or its own __getitem__, as defaultdict
  // does, and a copy of its items would bypass them. Such an object takes the other branch and is
  // asked name by name.
  if (PyDict_CheckExact(variables.ptr())) {
    known = ReadDict(variables.cast<py::dict>());
    // Runs while the GIL is released, so it may touch only the C++ map and no Python object.
    lookup = Variables([&known](std::string_view name) -> std::optional<Real> {
      const auto it = known.find(std::string(name));
      if (it == known.end()) return std::nullopt;
      if (const Real* real = std::get_if<Real>(&it->second)) return *real;
      return RealFromDouble(std::get<double>(it->second));
    });
  } else if (!variables.is_none()) {
    // An object that can be both called and indexed is called.
    const bool is_callable = PyCallable_Check(variables.ptr()) != 0;
    if (!is_callable && !py::hasattr(variables, "__getitem__")) {
      RaiseTypeError("variables", "a mapping, a callable or None", variables);
    }
    // This lookup does use Python objects although Evaluate runs with the GIL released, so its
    // whole body goes through the gate, which is asked after the calculation whether something was
    // raised. Everything captured by reference is a local or an argument of EvaluatePy and
    // outlives the calculation.
    lookup = Variables([&gate, &variables, &text, is_callable](std::string_view name) {
      return gate.Call([&]() -> std::optional<Real> {
        // The key has the type of the text: b'A+1' asks for b'A', and 'A+1' asks for 'A'. A plain
        // dict, read beforehand, answers to either.
        const py::object key = TextToPython(name, text.kind);
        py::object found;
        if (is_callable) {
          found = variables(key);
        } else {
          try {
            // The subscript only makes an accessor; __getitem__ runs at this assignment, which
            // therefore has to be inside the try.
            found = variables[key];
          } catch (py::error_already_set& e) {
            // Only a KeyError from a mapping means that the name has no value. Other exceptions go
            // on, and so does a KeyError raised by a callable, which is called outside this try.
            if (!e.matches(PyExc_KeyError)) throw;
            return std::nullopt;
          }
        }
        if (found.is_none()) return std::nullopt;
        return RealFromPython(found,
                              [&key] { return "the value of " + std::string(py::repr(key)); });
      });
    });
  }

  // Atomic because it can be set while Evaluate is running. It must outlive both the watch, which
  // sets it, and the calculation, which gets its address through the options.
  std::atomic<bool> cancel{false};
  options.cancel = &cancel;
  Result outcome;
  {
    // The order of these two matters. The watch is made while the GIL is still held and is
    // destroyed last, after the end of `release` has taken the GIL back, so both its ends run with
    // the GIL.
    const InterruptWatch interrupts(gate, [&cancel] { cancel.store(true); });
    py::gil_scoped_release release;
    outcome = Evaluate(text.bytes, lookup, options);
  }
  // An exception raised in a callback comes before the outcome, which is then dropped without
  // being converted.
  if (gate.Raised()) gate.Rethrow();
  // Built before the kept exception is raised, because that exception is given the result to
  // carry.
  py::object result = ResultToPython(outcome, text.kind);
  RaiseKeptException(outcome, result);
  return result;
}

}  // namespace

// Reports, steps and the cleaned expression go back in the type of the text. The written value is
// a str in either case, so a bytes expression still gives a str `text`. The GIL must be held, and
// RegisterEvaluate must have run, or the cast at the end finds no Python class for EvaluateResult.
py::object ResultToPython(const Result& outcome, TextKind kind) {
  // A tuple made by size starts with empty slots, so each one has to be filled before Python code
  // can see it.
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

// Does nothing when the calculation kept no exception, so it can be called after every one.
// Rethrowing the stored pointer is how its type is recovered: one derived from Exception is raised
// in Python under its class name, with its message and the result, while one of another type
// leaves this function as it is.
void RaiseKeptException(const Result& outcome, py::object result) {
  if (!outcome.exception) return;
  try {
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
  result.def(py::init(&EvaluateResult::FromPython),
             R"doc(__init__(self, value, text, real, errors, failed, expression_after, steps=())
--

Each field as its attribute gives it; raises TypeError for one of another
type.)doc");
  // Entry i documents kNames[i]. The loop below counts by kNames, so this array must not be
  // shorter.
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
    // `i` is captured by value because the getter outlives the loop. Without a setter, assigning
    // to the attribute raises AttributeError, which keeps the fields frozen.
    result.def_property_readonly(
        EvaluateResult::kNames[i], [i](const EvaluateResult& r) { return r.Field(i); }, kDocs[i]);
  }
  result
      .def(
          "__eq__",
          [](const EvaluateResult& a, py::object b) -> py::object {
            // NotImplemented lets Python try the other operand and then fall back to identity, so
            // comparing a result with 3 gives False instead of raising.
            if (!py::isinstance<EvaluateResult>(b))
              return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(a.Equals(b.cast<const EvaluateResult&>()));
          },
          py::is_operator())
      .def("__hash__", &EvaluateResult::Hash)
      .def("__float__", &EvaluateResult::Float,
           "The value; ValueError for a calculation that failed (its value, 0.0, is none).")
      .def(
          "__int__",
          [](const EvaluateResult& r) {
            // Goes through Float, so a failed calculation raises the same ValueError here. The
            // fraction is cut towards zero: -2.7 gives -2.
            PyObject* whole = PyNumber_Long(r.Float().ptr());
            if (whole == nullptr) throw py::error_already_set();
            return py::reinterpret_steal<py::object>(whole);
          },
          "int(float(result)): the value without its fractional part, as int() of a float.")
      .def("__repr__", &EvaluateResult::Repr);

  // tallix.evaluate (python/tallix/__init__.py) calls it with its arguments
  // in order.
  m.def("_evaluate", &EvaluatePy);
}

}  // namespace tallix::python
