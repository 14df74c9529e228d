/*
 * Converts Python arguments into the calculator's values and back, and raises a Python exception
 * naming the argument when one does not fit. The code works on Python objects, so the GIL must be
 * held. The readers build on each other: a separator is first read as text, a Real not given as
 * bytes is first read as a float, and the precision is first read as a whole number, so a change
 * to one of these basic readers reaches the others. When a C API call fails, the pending Python
 * error is either passed on as it is or cleared and replaced by a message that names the argument.
 */
#include "python/src/conversions.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/typed_numbers.h"

namespace tallix::python {
namespace {

constexpr const char* kNumber = "a real number or the 6 bytes of a Real";

// A class of the module numbers, kept to the end of the process: a static
// py::object would be released after the interpreter has gone.
py::handle NumbersClass(const char* name) {
  // release() gives up ownership without dropping the reference, and that one reference keeps the
  // class alive behind the plain handle.
  return py::object(py::module_::import("numbers").attr(name)).release();
}

// Whether `object`, which is not a float nor an int, is a complex number
// that is not also real: complex, NumPy's complex scalars (registered as
// numbers.Complex), whose __float__ would drop the imaginary part.
bool IsComplexNumber(py::handle object) {
  if (PyComplex_Check(object.ptr())) return true;
  // The import runs on the first call that gets this far; later calls reuse the two handles.
  static const py::handle real = NumbersClass("Real");
  static const py::handle complex = NumbersClass("Complex");
  // Real has to be ruled out first: numbers.Real derives from numbers.Complex, so the second test
  // alone would also refuse ordinary real numbers.
  return !py::isinstance(object, real) && py::isinstance(object, complex);
}

}  // namespace

std::string TypeName(py::handle object) {
  return std::string(py::str(py::type::handle_of(object).attr("__name__")));
}

void RaiseTypeError(std::string_view what, std::string_view accepts, py::handle object) {
  throw py::type_error(std::string(what) + " must be " + std::string(accepts) + ", not " +
                       TypeName(object));
}

Text TextFromPython(py::handle object, const char* what) {
  if (PyBytes_Check(object.ptr())) {
    return {std::string(py::reinterpret_borrow<py::bytes>(object)), TextKind::kBytes};
  }
  if (PyUnicode_Check(object.ptr())) {
    const py::object encoded = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(object.ptr(), "utf-8", "surrogateescape"));
    if (!encoded) throw py::error_already_set();
    return {std::string(py::reinterpret_borrow<py::bytes>(encoded)), TextKind::kStr};
  }
  RaiseTypeError(what, "str or bytes", object);
}

py::object TextToPython(std::string_view bytes, TextKind kind) {
  if (kind == TextKind::kBytes) return py::bytes(bytes.data(), bytes.size());
  PyObject* decoded =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(decoded);
}

char SeparatorFromPython(py::handle object, const char* what, char if_empty) {
  const Text text = TextFromPython(object, what);
  // Without an `if_empty`, an empty text falls through to the length check below and is refused
  // there.
  if (text.bytes.empty() && if_empty != 0) return if_empty;
  // One character: one byte, or one character of a str, which the rule
  // then refuses as no ASCII character.
  const bool one = text.bytes.size() == 1 ||
                   (text.kind == TextKind::kStr && PyUnicode_GetLength(object.ptr()) == 1);
  if (!one) {
    throw py::value_error(std::string(what) + " expects one character, not " +
                          std::string(py::repr(object)));
  }
  // Testing the first byte is enough. A one-byte text has no other, and a str such as 'é' arrives
  // as two bytes whose first, 0xC3, is already outside ASCII. The same two bytes given as bytes
  // were refused above.
  if (const std::optional<std::string> why = SeparatorError(text.bytes[0])) {
    throw py::value_error(std::string(what) + " " + std::string(py::repr(object)) +
                          " cannot be a separator: it is " + *why);
  }
  return text.bytes[0];
}

Real RealFromPython(py::handle object, const Describe& what) {
  if (PyBytes_Check(object.ptr())) {
    const std::string bytes = py::reinterpret_borrow<py::bytes>(object);
    // The size must be checked before the memcpy, which reads exactly kSize bytes.
    if (bytes.size() != Real::kSize) {
      throw py::value_error(what() + " must be " + kNumber + ", not " +
                            std::to_string(bytes.size()) + " bytes");
    }
    std::array<std::uint8_t, Real::kSize> layout;
    std::memcpy(layout.data(), bytes.data(), layout.size());
    return Real::FromBytes(layout);
  }
  return RealFromDouble(FloatFromPython(object, what));
}

double FloatFromPython(py::handle object, const Describe& what) {
  PyObject* o = object.ptr();
  if (PyFloat_Check(o)) return PyFloat_AS_DOUBLE(o);
  // This has to come before PyFloat_AsDouble: a __float__ that drops the imaginary part succeeds
  // and leaves no error to notice afterwards.
  if (!PyLong_Check(o) && IsComplexNumber(object)) RaiseTypeError(what(), kNumber, object);
  const double d = PyFloat_AsDouble(o);
  // -1.0 is both a possible value and the error signal, so PyErr_Occurred decides. An int such as
  // 10**400 ends here with an OverflowError, which is passed on unchanged.
  if (d == -1.0 && PyErr_Occurred()) {
    // What a __float__ of the caller's raises goes on; "must be real
    // number, not str" says which value.
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
    PyErr_Clear();
    RaiseTypeError(what(), kNumber, object);
  }
  return d;
}

py::bytes RealToBytes(Real value) {
  const auto layout = value.Bytes();
  return py::bytes(reinterpret_cast<const char*>(layout.data()), layout.size());
}

std::optional<std::int64_t> WholeNumberFromPython(py::handle object, const char* what) {
  // A bool is an int to Python and has __index__, so it must be refused by name.
  if (PyBool_Check(object.ptr()) || !PyIndex_Check(object.ptr())) {
    RaiseTypeError(what, "int", object);
  }
  const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!number) throw py::error_already_set();
  int overflow = 0;
  // Beyond 64 bits this returns -1 and sets `overflow` but no Python error, so the check for an
  // exception lets it through and the next one returns nullopt.
  const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0) return std::nullopt;
  return value;
}

bool FlagFromPython(py::handle object, const char* what) {
  if (PyBool_Check(object.ptr())) return object.ptr() == Py_True;
  // NumPy's flag does not derive from int, so it is recognised by its type name, under either
  // spelling and without importing NumPy.
  const std::string type = Py_TYPE(object.ptr())->tp_name;
  if (!PyLong_Check(object.ptr()) && type != "numpy.bool_" && type != "numpy.bool") {
    RaiseTypeError(what, "bool", object);
  }
  const int truth = PyObject_IsTrue(object.ptr());
  if (truth < 0) throw py::error_already_set();
  return truth != 0;
}

bool CommaDecimalFromPython(py::handle object, char thousands) {
  const bool comma_decimal = FlagFromPython(object, "comma_decimal");
  // Any other separator is refused, the blank included: `thousands` of ' ' together with
  // comma_decimal raises.
  if (comma_decimal && thousands != ',') {
    throw py::value_error(
        "comma_decimal excludes thousands: it reads '.' as the thousands separator");
  }
  return comma_decimal;
}

void CheckTypedNumbers(const std::string& text) {
  // Only the error is used; the translated text is dropped.
  if (const std::optional<std::string> why = TranslateCommaDecimal(text).error) {
    throw py::value_error(*why);
  }
}

int PrecisionFromPython(py::handle object) {
  const std::optional<std::int64_t> precision = WholeNumberFromPython(object, "precision");
  // nullopt, a number beyond 64 bits, counts as out of range, so 2**70 gets the same ValueError as
  // 1 or 19.
  if (!precision || *precision < 2 || *precision > 18) {
    throw py::value_error("precision: '" + std::string(py::str(object)) +
                          "' is not a whole number from 2 to 18");
  }
  return static_cast<int>(*precision);
}

std::uint64_t MaxWorkFromPython(py::handle object) {
  if (PyBool_Check(object.ptr()) || !PyIndex_Check(object.ptr())) {
    RaiseTypeError("max_work", "int", object);
  }
  const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!number) throw py::error_already_set();
  // Read as unsigned rather than through WholeNumberFromPython, so that 2**63 and above, up to
  // 2**64 - 1, still fit. A negative number and a larger one both raise OverflowError, which
  // becomes the ValueError below.
  const unsigned long long work = PyLong_AsUnsignedLongLong(number.ptr());
  if (work == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    throw py::value_error("max_work: '" + std::string(py::str(object)) +
                          "' is not a whole number of work units");
  }
  return work;
}

}  // namespace tallix::python
