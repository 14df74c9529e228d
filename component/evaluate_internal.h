#ifndef TALLIX_COMPONENT_EVALUATE_INTERNAL_H_
#define TALLIX_COMPONENT_EVALUATE_INTERNAL_H_

#include <optional>
#include <string>

#include "tallix/evaluate.h"

// What Evaluate and Formula share.
namespace tallix::detail {

// Returns the exception being handled as a value; call only inside a catch
// block.
CaughtException CurrentException();

// Returns the std::invalid_argument that Evaluate gives for a separator of
// `options` that cannot be one, or nullopt when both can.
std::optional<CaughtException> InvalidOptions(const Options& options);

// Applies Options::comma_decimal: replaces `text` by its translation and
// `options` by those that calculate it, or returns the std::invalid_argument
// for a text that the translation refuses. Does nothing without the option.
std::optional<CaughtException> ReadTypedNumbers(std::string& text, Options& options);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_EVALUATE_INTERNAL_H_
