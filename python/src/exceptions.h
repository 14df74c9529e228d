#ifndef PYTHON_SRC_EXCEPTIONS_H_
#define PYTHON_SRC_EXCEPTIONS_H_

#include <pybind11/pybind11.h>

#include <string>

namespace tallix::python {

namespace py = pybind11;

// Adds tallix.Error, tallix.EOverflow (also an OverflowError) and
// tallix.EDivByZero (also a ZeroDivisionError) to the module, and translates
// the calculator's C++ exceptions into them wherever they leave a binding.
void RegisterExceptions(py::module_& m);

// Raises the Python exception for the calculator's exception `class_name`
// with `message`, with `result` as its `result` attribute.
[[noreturn]] void RaiseCalculatorError(const std::string& class_name, const std::string& message,
                                       py::object result);

}  // namespace tallix::python

#endif  // PYTHON_SRC_EXCEPTIONS_H_
