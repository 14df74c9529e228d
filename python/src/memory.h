#ifndef PYTHON_SRC_MEMORY_H_
#define PYTHON_SRC_MEMORY_H_

// A failed allocation anywhere in the module is a MemoryError, with the
// module still usable: the places where pybind11, the C++ runtime or the C
// library would otherwise end the process or read a null pointer.
#include <pybind11/pybind11.h>

namespace tallix::python {

namespace py = pybind11;

// Makes the instances of the pybind11 class `type` (and of its Python
// subclasses) raise MemoryError when Python cannot allocate them: pybind11
// uses the pointer tp_alloc returns without checking it.
void GuardInstanceAllocation(py::handle type);

// Allocates the calling thread's share of what the module keeps per thread,
// once per thread: glibc allocates the thread-local data of a library loaded
// after start-up (this module, the C++ runtime's, which the first exception
// thrown needs) at its first use on each thread, and ends the process when
// it cannot. Called where a calculation starts, so that this happens before
// the call allocates anything; raises MemoryError if it fails.
void PrepareThread();

}  // namespace tallix::python

#endif  // PYTHON_SRC_MEMORY_H_
