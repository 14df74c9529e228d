#ifndef PYTHON_SRC_ROW_VALUES_H_
#define PYTHON_SRC_ROW_VALUES_H_

// The values of one calculation of a Formula, read from Python before the
// calculation and handed to it without the GIL.
#include <pybind11/pybind11.h>

#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "python/src/conversions.h"
#include "tallix/evaluate.h"
#include "tallix/formula.h"
#include "tallix/real.h"

namespace tallix::python {

namespace py = pybind11;

// The value given for one name: none (the name is refused), a Real's own
// bytes, or a float that becomes a Real only when the calculation asks for
// it, so that one beyond the Real range raises EOverflow at that moment, as
// in evaluate.
using Value = std::variant<std::monostate, Real, double>;

// Reads None, a Real's 6 bytes or a real number.
Value ValueFromPython(py::handle object, const Describe& what);

// Names outside Formula::Names() that a dict gives: a text that is not
// compiled may form a name while it is rewritten ("1E" in "1E-5<1E-").
using OtherValues = std::unordered_map<std::string, Value>;

// Calculates `formula` with row[i] for its i-th name and `others` for any
// other name it asks, texts included. Needs no GIL. A compiled formula whose
// values are all present and Reals goes by position; otherwise each name is
// looked up when it is asked, so that a refused name or a float beyond the
// Real range acts at that moment, as in Evaluate. `reals` is scratch space.
Result EvaluateRow(const Formula& formula, std::span<const Value> row, const OtherValues& others,
                   std::vector<Real>& reals);

}  // namespace tallix::python

#endif  // PYTHON_SRC_ROW_VALUES_H_
