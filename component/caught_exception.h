#ifndef TALLIX_COMPONENT_CAUGHT_EXCEPTION_H_
#define TALLIX_COMPONENT_CAUGHT_EXCEPTION_H_

#include "tallix/evaluate.h"

namespace tallix::detail {

// Returns the exception being handled as a value; call only inside a catch
// block.
CaughtException CurrentException();

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_CAUGHT_EXCEPTION_H_
