#ifndef TALLIX_COMPONENT_EVALUATE_INTERNAL_H_
#define TALLIX_COMPONENT_EVALUATE_INTERNAL_H_

#include <optional>

#include "tallix/evaluate.h"

// What Evaluate and Formula share.
namespace tallix::detail {

// Returns the exception being handled as a value; call only inside a catch
// block.
CaughtException CurrentException();

// Returns the std::invalid_argument that Evaluate gives for a separator of
// `options` that cannot be one, or nullopt when both can.
std::optional<CaughtException> InvalidOptions(const Options& options);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_EVALUATE_INTERNAL_H_
