#ifndef PYTHON_SRC_TEXT_H_
#define PYTHON_SRC_TEXT_H_

#include <pybind11/pybind11.h>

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

// Reads a one-character separator (str or bytes of one byte); an empty one
// gives `if_empty` when that is not 0, and ValueError otherwise.
char SeparatorFromPython(py::handle object, const char* what, char if_empty = 0);

// Reads a value for the calculator: 6 bytes are the Real's own bytes;
// anything else goes through FloatFromPython and is stored as the calculator
// stores a number (EOverflow beyond the Real range, also for inf and nan).
Real RealFromPython(py::handle object);
// The float of a number (__float__ or __index__; a str is not one), else
// TypeError.
double FloatFromPython(py::handle object);
py::bytes RealToBytes(Real value);

}  // namespace tallix::python

#endif  // PYTHON_SRC_TEXT_H_
