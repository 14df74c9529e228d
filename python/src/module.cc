/*
 * Builds the extension module _tallix. It sets the version and the default precision, lets each
 * part register its classes, then adds three private functions for formatting, parsing and
 * translating numbers. Those functions read their Python arguments through the shared conversions
 * and call the calculator's library. Where the library hands back an error code or an error text,
 * they raise it as ValueError.
 */
#include "python/src/module.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "python/src/columns.h"
#include "python/src/conversions.h"
#include "python/src/exceptions.h"
#include "python/src/memory.h"
#include "tallix/evaluate.h"
#include "tallix/numbers.h"
#include "tallix/typed_numbers.h"
#include "tallix/version.h"

namespace tallix::python {
namespace {

py::str FormatNumberPy(py::handle value, py::handle precision, py::handle decimal) {
  // Outside 2 to 18, FormatNumber takes the nearest; so does this for a
  // number beyond 64 bits.
  const std::optional<std::int64_t> digits = WholeNumberFromPython(precision, "precision");
  // A number beyond 64 bits leaves digits empty, so its sign picks the end: below 0 gives 0,
  // otherwise 100. Clamping comes before the cast so that the value fits an int: 5000000000
  // becomes 100.
  const int clamped = digits
                          ? static_cast<int>(std::clamp<std::int64_t>(*digits, 0, 100))
                          : (py::reinterpret_borrow<py::object>(precision) < py::int_(0) ? 0 : 100);
  const std::string text = FormatNumber(RealFromPython(value, [] { return std::string("value"); }),
                                        clamped, SeparatorFromPython(decimal, "decimal"));
  return py::str(text);
}

double ParseNumberPy(py::handle text_object) {
  const Text text = TextFromPython(text_object, "text");
  Real value;
  int code = 0;
  ParseOperand(text.bytes, value, code);
  if (code != 0) {
    // A code of 0 means the whole text was read, so any other code doubles as the position in the
    // message.
    throw py::value_error("not a number: " + std::string(py::repr(text_object)) +
                          " (reading stopped at position " + std::to_string(code) + ")");
  }
  return value.ToDouble();
}

py::object TranslateCommaDecimalPy(py::handle text_object) {
  const Text text = TextFromPython(text_object, "text");
  const TypedText typed = TranslateCommaDecimal(text.bytes);
  if (typed.error) throw py::value_error(*typed.error);
  return TextToPython(typed.text, text.kind);
}

}  // namespace

PYBIND11_MODULE(_tallix, m) {
  m.doc() = "The compiled calculator; import it as the package tallix.";
  // The docstrings carry the signatures in Python's own notation.
  py::options options;
  options.disable_function_signatures();
  m.attr("__version__") = TALLIX_VERSION_STRING;
  m.attr("DEFAULT_PRECISION") = tallix::kDefaultPrecision;
  RegisterExceptions(m);
  RegisterEvaluate(m);
  RegisterFormula(m);
  RegisterColumnsResult(m);
  RegisterTallix(m);
  // The classes are looked up as attributes of the module, so this loop has to follow the
  // registrations; a name not yet there would fail the import with AttributeError.
  for (const char* name : {"ColumnsResult", "EvaluateResult", "Formula", "Tallix"}) {
    GuardInstanceAllocation(m.attr(name));
  }
  PrepareThread();
  // tallix.format_number and tallix.parse_number (python/tallix/__init__.py)
  // call them with their arguments in order.
  m.def("_format_number", &FormatNumberPy);
  m.def("_parse_number", &ParseNumberPy);
  m.def("_translate_comma_decimal", &TranslateCommaDecimalPy);
}

}  // namespace tallix::python
