/*
 * Creates the calculator's Python exception classes under a common base and raises them by two
 * routes. RegisterExceptions must run first: it fills the type pointers that both routes read
 * through TypeFor, and installs a translator for C++ exceptions that leave a binding.
 * RaiseCalculatorError is for a caller that has a result to hand over: it builds the Python
 * exception itself, so that the result can be attached before it is thrown.
 */
#include "python/src/exceptions.h"

#include <new>
#include <stdexcept>

#include "tallix/exceptions.h"

namespace tallix::python {
namespace {

PyObject* error_type = nullptr;
PyObject* overflow_type = nullptr;
PyObject* div_by_zero_type = nullptr;

PyObject* NewType(py::module_& m, const char* name, const char* doc, py::tuple bases) {
  const std::string qualified = std::string("tallix.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr);
  if (type == nullptr) throw py::error_already_set();
  // The module takes a reference of its own here; the one from creation stays with the returned
  // pointer, so the class outlives a deletion from the module.
  m.add_object(name, py::handle(type));
  return type;
}

// A class name other than these two becomes the base, so `except tallix.Error` still catches it.
PyObject* TypeFor(const std::string& class_name) {
  if (class_name == "EOverflow") return overflow_type;
  if (class_name == "EDivByZero") return div_by_zero_type;
  return error_type;
}

}  // namespace

void RegisterExceptions(py::module_& m) {
  error_type = NewType(m, "Error", "Base of the exceptions that leave the calculator.",
                       py::make_tuple(py::handle(PyExc_Exception)));
  overflow_type =
      NewType(m, "EOverflow",
              "A number beyond the range of Real (about 1.7E38), in the text or as a result.",
              py::make_tuple(py::handle(error_type), py::handle(PyExc_OverflowError)));
  div_by_zero_type =
      NewType(m, "EDivByZero", "A remainder (%) of whole numbers by zero.",
              py::make_tuple(py::handle(error_type), py::handle(PyExc_ZeroDivisionError)));
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Exception& e) {
      PyErr_SetString(TypeFor(e.ClassName()), e.what());
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
    } catch (const std::runtime_error&) {
      // pybind11 reports a Python object it could not make ("Could not
      // allocate tuple object!") as a runtime_error, over the MemoryError
      // that Python has set: that one is the error.
      if (!PyErr_Occurred() || !PyErr_ExceptionMatches(PyExc_MemoryError)) throw;
    }
  });
}

void RaiseCalculatorError(const std::string& class_name, const std::string& message,
                          py::object result) {
  py::object type = py::reinterpret_borrow<py::object>(TypeFor(class_name));
  py::object error = type(message);
  error.attr("result") = std::move(result);
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace tallix::python
