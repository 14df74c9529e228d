#ifndef PYTHON_SRC_CONVERSIONS_H_
#define PYTHON_SRC_CONVERSIONS_H_

// Arguments and results between Python objects and the calculator's types.
// Each reader names what it reads in its errors (`precision must be int, not
// str`), so that a wrong argument says which one it is and what it takes.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tallix/real.h"

namespace tallix::python {

namespace py = pybind11;

// The name of an object's type, as Python's own messages give it.
std::string TypeName(py::handle object);

// Raises TypeError "`what` must be `accepts`, not <type>".
[[noreturn]] void RaiseTypeError(std::string_view what, std::string_view accepts,
                                 py::handle object);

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

// Says what a value is for in an error ("the value of 'A'"); called only to
// raise one.
using Describe = std::function<std::string()>;

// Reads a value for the calculator: 6 bytes are the Real's own bytes;
// anything else goes through FloatFromPython and is stored as the calculator
// stores a number (EOverflow beyond the Real range, also for inf and nan).
Real RealFromPython(py::handle object, const Describe& what);
// The float of a real number: a float, an int, or anything with __float__
// or __index__ that is not a complex number (complex, NumPy's complex
// scalars), whose imaginary part would be lost. Raises TypeError for a
// complex number, a str and what has no float.
double FloatFromPython(py::handle object, const Describe& what);
py::bytes RealToBytes(Real value);

// Reads a whole number: an int or anything with __index__ (NumPy's
// integers), but not a bool; TypeError otherwise. nullopt for one beyond
// 64 bits.
std::optional<std::int64_t> WholeNumberFromPython(py::handle object, const char* what);
// Reads a flag: a bool, an int or NumPy's bool; TypeError otherwise.
bool FlagFromPython(py::handle object, const char* what);

// Reads comma_decimal: with it, the thousands separator stays the default
// ','; ValueError otherwise, as for the command line's --comma-decimal.
bool CommaDecimalFromPython(py::handle object, char thousands);
// Raises ValueError with TranslateCommaDecimal's reason when it refuses
// `text`.
void CheckTypedNumbers(const std::string& text);

// Reads the significant digits of a result; raises ValueError outside 2 to
// 18, with the message of the command line's --precision.
int PrecisionFromPython(py::handle object);
// Reads a bound on the work (0: none); raises ValueError for a negative
// number or one beyond 64 bits, with the message of the command line's
// --max-work, and TypeError for what is not a whole number.
std::uint64_t MaxWorkFromPython(py::handle object);

}  // namespace tallix::python

#endif  // PYTHON_SRC_CONVERSIONS_H_
