/*
 * Carries arguments and results across the boundary between Python objects and the calculator's
 * bytes, Reals and options, raising a Python error for what does not fit. Text enters through
 * TextFromPython, which notes whether it was str or bytes, and TextToPython uses that note to hand
 * derived texts back in the same type. The code builds and inspects Python objects, so it needs
 * the GIL. PyErr_Occurred is consulted where a C API return value alone cannot tell failure from a
 * result.
 */
#include "python/src/conversions.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "tallix/numbers.h"
#include "tallix/regional_settings.h"

namespace tallix::python {

Text TextFromPython(py::handle object, const char* what) {
  if (PyBytes_Check(object.ptr())) {
    return {std::string(py::reinterpret_borrow<py::bytes>(object)), TextKind::kBytes};
  }
  if (PyUnicode_Check(object.ptr())) {
    // surrogateescape turns the lone surrogates U+DC80 to U+DCFF back into the bytes 0x80 to 0xFF;
    // another lone surrogate makes the call fail and its error goes on.
    const py::object encoded = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(object.ptr(), "utf-8", "surrogateescape"));
    if (!encoded) throw py::error_already_set();
    return {std::string(py::reinterpret_borrow<py::bytes>(encoded)), TextKind::kStr};
  }
  throw py::type_error(std::string(what) + " must be str or bytes, not " +
                       std::string(py::str(py::type::handle_of(object).attr("__name__"))));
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
  // With if_empty at 0 an empty text falls through to the length check and is refused there.
  if (text.bytes.empty() && if_empty != 0) return if_empty;
  // One character: one byte, or one character of a str, which the rule
  // then refuses as no ASCII character.
  const bool one = text.bytes.size() == 1 ||
                   (text.kind == TextKind::kStr && PyUnicode_GetLength(object.ptr()) == 1);
  if (!one) {
    throw py::value_error(std::string(what) + " expects one character, not " +
                          std::string(py::repr(object)));
  }
  // A str 'é' is two bytes in UTF-8 but one character, so it gets here and its first byte, 0xC3,
  // is what SeparatorError judges.
  if (const std::optional<std::string> why = SeparatorError(text.bytes[0])) {
    throw py::value_error(std::string(what) + " " + std::string(py::repr(object)) +
                          " cannot be a separator: it is " + *why);
  }
  return text.bytes[0];
}

Real RealFromPython(py::handle object) {
  if (PyBytes_Check(object.ptr())) {
    const std::string bytes = py::reinterpret_borrow<py::bytes>(object);
    if (bytes.size() != Real::kSize) throw py::value_error("a Real is 6 bytes");
    std::array<std::uint8_t, Real::kSize> layout;
    std::memcpy(layout.data(), bytes.data(), layout.size());
    return Real::FromBytes(layout);
  }
  return RealFromDouble(FloatFromPython(object));
}

double FloatFromPython(py::handle object) {
  const double d = PyFloat_AsDouble(object.ptr());
  // -1.0 is also a proper result, so only a pending error makes it a failure.
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return d;
}

py::bytes RealToBytes(Real value) {
  const auto layout = value.Bytes();
  return py::bytes(reinterpret_cast<const char*>(layout.data()), layout.size());
}

int PrecisionFromPython(int precision) {
  if (precision < 2 || precision > 18) {
    throw py::value_error("precision: '" + std::to_string(precision) +
                          "' is not a whole number from 2 to 18");
  }
  return precision;
}

std::uint64_t MaxWorkFromPython(py::handle object) {
  if (!PyLong_Check(object.ptr())) {
    throw py::type_error("max_work must be int, not " +
                         std::string(py::str(py::type::handle_of(object).attr("__name__"))));
  }
  const unsigned long long work = PyLong_AsUnsignedLongLong(object.ptr());
  // A negative or too large int leaves an OverflowError pending; it is cleared so that the
  // ValueError with the option's message replaces it.
  if (work == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    throw py::value_error("max_work: '" + std::string(py::str(object)) +
                          "' is not a whole number of work units");
  }
  return work;
}

}  // namespace tallix::python
