/*
 * Binds a Python call's arguments to parameter slots: positions fill the first slots, keywords are
 * matched by name into the others, and required slots are checked last, with each misfit raised as
 * TypeError.
 */
#include "python/src/arguments.h"

#include <string>

namespace tallix::python {

void CheckPositional(const char* function, const py::args& args, std::size_t most) {
  if (args.size() <= most) return;
  throw py::type_error(std::string(function) +
                       (most == 0 ? " takes no arguments"
                                  : " takes at most " + std::to_string(most) +
                                        " positional argument" + (most == 1 ? "" : "s")) +
                       " (" + std::to_string(args.size()) + " given)");
}

std::vector<py::object> Bind(const Signature& signature, const py::args& args,
                             const py::kwargs& keywords, py::dict* rest) {
  const std::string function = signature.function;
  CheckPositional(signature.function, args, signature.positional);
  const std::size_t given = args.size();
  std::vector<py::object> bound(signature.names.size());
  // The check above keeps `given` within `positional`, so `bound` is not overrun as long as
  // `positional` does not exceed the number of names.
  for (std::size_t i = 0; i < given; ++i) bound[i] = args[i];
  for (const auto& [key, value] : keywords) {
    const std::string name = py::str(key);
    // Starting past the positional-only names leaves them unmatched: for `__call__(values=None, /,
    // **names)`, a keyword `values` goes to `rest` instead of slot 0.
    std::size_t i = signature.positional_only ? signature.positional : 0;
    while (i < signature.names.size() && name != signature.names[i]) ++i;
    if (i == signature.names.size()) {
      if (!signature.rest || rest == nullptr) {
        throw py::type_error(function + " got an unexpected keyword argument " +
                             std::string(py::repr(key)));
      }
      (*rest)[key] = value;
      continue;
    }
    // Keywords are unique, so a filled slot here was given by position.
    if (bound[i]) {
      throw py::type_error(function + " got multiple values for argument '" + signature.names[i] +
                           "'");
    }
    bound[i] = py::reinterpret_borrow<py::object>(value);
  }
  // Runs after the keywords because they may fill required slots too.
  for (std::size_t i = 0; i < signature.required; ++i) {
    if (!bound[i]) {
      throw py::type_error(function + " missing required argument '" + signature.names[i] +
                           "' (pos " + std::to_string(i + 1) + ")");
    }
  }
  return bound;
}

}  // namespace tallix::python
