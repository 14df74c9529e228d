// Placeholder: the number writer lands with the number-text work.
#include "tallix/numbers.h"

namespace tallix {

std::string FormatNumber(Real x, int, char) { return x.IsZero() ? "0" : "?"; }

}  // namespace tallix
