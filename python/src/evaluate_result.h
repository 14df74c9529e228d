#ifndef PYTHON_SRC_EVALUATE_RESULT_H_
#define PYTHON_SRC_EVALUATE_RESULT_H_

#include <pybind11/pybind11.h>

#include "python/src/conversions.h"
#include "tallix/evaluate.h"

namespace tallix::python {

namespace py = pybind11;

// Returns `outcome` as a tallix.EvaluateResult, its derived texts of `kind`
// (the result's own text is always str).
py::object ResultToPython(const Result& outcome, TextKind kind);

// Raises the calculator's exception kept in `outcome` (EOverflow,
// EDivByZero), with `result` as its `result` attribute; returns when there is
// none.
void RaiseKeptException(const Result& outcome, py::object result);

}  // namespace tallix::python

#endif  // PYTHON_SRC_EVALUATE_RESULT_H_
