#include "python/src/memory.h"

#include <exception>
#include <new>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/formula.h"
#include "tallix/tallix.h"

namespace tallix::python {
namespace {

PyObject* AllocateOrThrow(PyTypeObject* type, Py_ssize_t items) {
  PyObject* self = PyType_GenericAlloc(type, items);
  if (self == nullptr) throw std::bad_alloc();
  return self;
}

// pybind11's tp_new, with the bad_alloc of AllocateOrThrow turned back into
// the NULL and MemoryError that Python expects of it.
PyObject* NewOrNull(PyTypeObject* type, PyObject* args, PyObject* keywords) {
  // A Python subclass has Python's own tp_alloc.
  if (type->tp_alloc == PyType_GenericAlloc) type->tp_alloc = AllocateOrThrow;
  try {
    return py::detail::pybind11_object_new(type, args, keywords);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    return nullptr;
  }
}

}  // namespace

void GuardInstanceAllocation(py::handle type) {
  auto* t = reinterpret_cast<PyTypeObject*>(type.ptr());
  t->tp_alloc = AllocateOrThrow;
  t->tp_new = NewOrNull;
  PyType_Modified(t);
}

void PrepareThread() {
  // In this module's block, with the calculator's own thread-local data.
  thread_local bool prepared = false;
  if (prepared) return;
  // The C++ runtime's block: its exception handling keeps its state there.
  // (The function is pure: a result that is not kept is not asked for.)
  volatile int uncaught = std::uncaught_exceptions();
  (void)uncaught;
  // The calculator's thread-local objects register their destructors with
  // the C library at their first use, which allocates too: one calculation
  // on each path uses them all.
  const std::vector<double> one{1};
  (void)Formula("A*2").Evaluate(one);
  (void)Evaluate("(A)*2+1E-5<1", Variables{{"A", 1}});
  {
    TTallix calculator(nullptr);
    calculator.Expression = "2*(3+4)^2";
    calculator.Calculate();
  }
  prepared = true;
}

}  // namespace tallix::python
