#ifndef TALLIX_COMPONENT_OPERATORS_H_
#define TALLIX_COMPONENT_OPERATORS_H_

// The frozen text still includes the rules from here until it calls the
// rules folder itself.
#include "component/rules/exponent_signs.h"
#include "component/rules/operator_table.h"
#include "component/rules/pending_operation.h"
#include "component/rules/signs.h"
#include "component/text.h"

namespace tallix::detail {

inline int OperatorPrecedence(Unit u) { return OperatorLevel(u); }

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_OPERATORS_H_
