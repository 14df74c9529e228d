#ifndef PYTHON_SRC_CONVERSIONS_H_
#define PYTHON_SRC_CONVERSIONS_H_

// Arguments and results between Python objects and the calculator's types.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tallix/real.h"

namespace tallix::python {

namespace py = pybind11;

// The Python type in which a text came in, and in which the texts derived
// from it go back: bytes stay bytes; str is UTF-8, and bytes that are not
// valid UTF-8 travel as lone surrogates (the "surrogateescape" handler), so
// nothing is lost either way.
enum class TextKind { kStr, kBytes };

struct Text {
  std::string bytes;
  TextKind kind = TextKind::kStr;
};

// Reads a str or bytes argument; raises TypeError for anything else.
Text TextFromPython(py::handle object, const char* what);
py::object TextToPython(std::string_view bytes, TextKind kind);

// Reads a separator: one character (str or bytes) that SeparatorError
// accepts; an empty one gives `if_empty` when that is not 0. Raises
// ValueError otherwise, with the message of the command line's option
// (`thousands '1' cannot be a separator: it is a digit`).
char SeparatorFromPython(py::handle object, const char* what, char if_empty = 0);

// Reads a value for the calculator: 6 bytes are the Real's own bytes;
// anything else goes through FloatFromPython and is stored as the calculator
// stores a number (EOverflow beyond the Real range, also for inf and nan).
Real RealFromPython(py::handle object);
// The float of a number (__float__ or __index__; a str is not one), else
// TypeError.
double FloatFromPython(py::handle object);
py::bytes RealToBytes(Real value);

// Reads the significant digits of a result; raises ValueError outside 2 to
// 18, with the message of the command line's --precision.
int PrecisionFromPython(int precision);
// Reads a bound on the work (0: none); raises ValueError for a negative
// number or one beyond 64 bits, with the message of the command line's
// --max-work, and TypeError for what is not an int.
std::uint64_t MaxWorkFromPython(py::handle object);

}  // namespace tallix::python

#endif  // PYTHON_SRC_CONVERSIONS_H_
