#ifndef PYTHON_SRC_CALLBACKS_H_
#define PYTHON_SRC_CALLBACKS_H_

#include <pybind11/pybind11.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tallix::python {

namespace py = pybind11;

// Calls Python from inside Calculate, which runs with the GIL released. A
// Python exception is kept and replaced by CallbackRaised, which unwinds the
// calculator without holding the GIL; Rethrow restores it once Calculate has
// returned and the GIL is held again.
class CallbackGate {
 public:
  struct CallbackRaised {};

  template <typename F>
  decltype(auto) Call(F&& f) {
    py::gil_scoped_acquire gil;
    try {
      return std::forward<F>(f)();
    } catch (py::error_already_set& e) {
      Keep(std::move(e));
      throw CallbackRaised{};
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
      Keep(py::error_already_set());
      throw CallbackRaised{};
    } catch (const std::runtime_error&) {
      // A Python object pybind11 could not make (see RegisterExceptions).
      if (!PyErr_Occurred() || !PyErr_ExceptionMatches(PyExc_MemoryError)) throw;
      Keep(py::error_already_set());
      throw CallbackRaised{};
    }
  }

  // Keeps `e` to be raised once Calculate has returned; the first one kept
  // is the one raised. Called with the GIL held.
  void Keep(py::error_already_set&& e) {
    if (!raised_) raised_.emplace(std::move(e));
  }

  // Whether a callback raised since the last Rethrow.
  bool Raised() const { return raised_.has_value(); }

  // Called with the GIL held, once Calculate has returned or unwound.
  [[noreturn]] void Rethrow() {
    py::error_already_set e = std::move(*raised_);
    raised_.reset();
    throw e;
  }

 private:
  std::optional<py::error_already_set> raised_;
};

}  // namespace tallix::python

#endif  // PYTHON_SRC_CALLBACKS_H_
