#ifndef PYTHON_SRC_ARGUMENTS_H_
#define PYTHON_SRC_ARGUMENTS_H_

// The arguments of a constructor or method bound as Python binds those of a
// function it defines, with Python's messages: pybind11 would answer any
// call that does not fit with its own list of C++ signatures.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

namespace tallix::python {

namespace py = pybind11;

// `function(p0, p1, ..., *, k0, ...)`: the first `positional` parameters may
// be given by position, the first `required` must be given; with
// `positional_only` (and `rest`) they cannot be given by keyword, as in
// `__call__(values=None, /, **names)`.
struct Signature {
  const char* function;  // as messages name it: "Formula()"
  std::vector<const char*> names;
  std::size_t positional = 0;
  std::size_t required = 0;
  bool positional_only = false;
  bool rest = false;  // **names: the other keywords are returned in `rest`
};

// Returns one object per parameter of `signature`, a null object where none
// was given; the keywords that are no parameter go to `rest`. Raises
// TypeError for what does not bind.
std::vector<py::object> Bind(const Signature& signature, const py::args& args,
                             const py::kwargs& keywords, py::dict* rest = nullptr);

// Raises TypeError when `args` holds more than `most` arguments.
void CheckPositional(const char* function, const py::args& args, std::size_t most);

}  // namespace tallix::python

#endif  // PYTHON_SRC_ARGUMENTS_H_
