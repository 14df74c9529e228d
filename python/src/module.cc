#include "python/src/module.h"

#include <pybind11/pybind11.h>

#include <string>

#include "python/src/conversions.h"
#include "python/src/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/version.h"

namespace tallix::python {
namespace {

py::str FormatNumberPy(py::object value, int precision, py::object decimal) {
  const std::string text =
      FormatNumber(RealFromPython(value), precision, SeparatorFromPython(decimal, "decimal"));
  return py::str(text);
}

double ParseNumberPy(py::object text_object) {
  const Text text = TextFromPython(text_object, "text");
  Real value;
  int code = 0;
  ParseOperand(text.bytes, value, code);
  if (code != 0) {
    throw py::value_error("not a number: " + std::string(py::repr(text_object)) +
                          " (reading stopped at position " + std::to_string(code) + ")");
  }
  return value.ToDouble();
}

}  // namespace

PYBIND11_MODULE(_tallix, m) {
  m.doc() = "The compiled calculator; import it as the package tallix.";
  // The docstrings carry the signatures in Python's own notation.
  py::options options;
  options.disable_function_signatures();
  m.attr("__version__") = TALLIX_VERSION_STRING;
  RegisterExceptions(m);
  RegisterEvaluate(m);
  RegisterFormula(m);
  RegisterTallix(m);
  m.def("format_number", &FormatNumberPy, py::arg("value"), py::arg("precision"),
        py::arg("decimal") = ".",
        R"doc(format_number(value, precision, decimal='.')
--

Write `value` as the calculator writes numbers.

value is a float (stored as a Real first) or a Real's 6 bytes; precision is
the number of significant digits, 2 to 18 (outside, the nearest; 20 gives 18).
Raises tallix.EOverflow for a value beyond the range of Real.

>>> tallix.format_number(1/3, 12)
'0.333333333333'
>>> tallix.format_number(2**40, 12, ',')
'1,09951162778E12')doc");
  m.def("parse_number", &ParseNumberPy, py::arg("text"),
        R"doc(parse_number(text)
--

Read the whole of `text` as the calculator reads a number, as a float.

Raises ValueError when `text` is not a number (the message tells where reading
stopped) and tallix.EOverflow for a number beyond the range of Real.

>>> tallix.parse_number('2E$A')
20000000000.0)doc");
}

}  // namespace tallix::python
