// The library's version and the texts of the statuses.
#include "tallix/tallix.h"
#include "tallix/tallix_c.h"

// Ties the error numbers of the C interface to the C++ enumerators at compile time, and gives C
// callers the version and a short phrase for each status. The assertions compare values, so
// renumbering one of these errors on one side alone stops the build instead of letting C callers
// misread a report's number. The status phrases are string literals, so a caller must not free
// them and can keep the pointer.
static_assert(TALLIX_ERROR_DIVIDE_BY_ZERO == static_cast<int>(tallix::kErrorDivideByZero));
static_assert(TALLIX_ERROR_UNBALANCED_PARENTHESES ==
              static_cast<int>(tallix::kErrorUnbalancedParentheses));
static_assert(TALLIX_ERROR_UNRECOGNIZED_VARIABLE ==
              static_cast<int>(tallix::kErrorUnrecognizedVariable));
static_assert(TALLIX_ERROR_INVALID_EXPRESSION == static_cast<int>(tallix::kErrorInvalidExpression));
static_assert(TALLIX_ERROR_OVERFLOW == static_cast<int>(tallix::kErrorOverflow));
static_assert(TALLIX_ERROR_MISSING_OPERATOR == static_cast<int>(tallix::kErrorMissingOperator));
static_assert(TALLIX_ERROR_WORK_LIMIT == static_cast<int>(tallix::kErrorWorkLimit));
static_assert(TALLIX_ERROR_CANCELLED == static_cast<int>(tallix::kErrorCancelled));

extern "C" {

const char* tallix_version(void) { return TALLIX_VERSION_STRING; }

const char* tallix_status_text(tallix_status status) {
  switch (status) {
    case TALLIX_OK:
      return "calculated";
    case TALLIX_FAILED:
      return "the calculation failed";
    case TALLIX_OVERFLOW:
      return "Floating point overflow";  // EOverflow's message
    case TALLIX_DIVISION_BY_ZERO:
      return "Division by zero";  // EDivByZero's message
    case TALLIX_STOPPED:
      return "stopped by the lookup";
    case TALLIX_INVALID_ARGUMENT:
      return "invalid argument";
    case TALLIX_OUT_OF_MEMORY:
      return "out of memory";
    case TALLIX_INTERNAL_ERROR:
      return "internal error";
    case TALLIX_BUSY:
      return "the calculator is calculating";
    // A C caller can pass a number that matches none of the cases; it still gets a phrase back,
    // not null.
    default:
      return "unknown status";
  }
}

}  // extern "C"
