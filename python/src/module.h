#ifndef PYTHON_SRC_MODULE_H_
#define PYTHON_SRC_MODULE_H_

#include <pybind11/pybind11.h>

namespace tallix::python {

namespace py = pybind11;

// Each adds one part of the module's interface.
void RegisterEvaluate(py::module_& m);
void RegisterFormula(py::module_& m);
void RegisterTallix(py::module_& m);

}  // namespace tallix::python

#endif  // PYTHON_SRC_MODULE_H_
