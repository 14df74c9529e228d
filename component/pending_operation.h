#ifndef TALLIX_COMPONENT_PENDING_OPERATION_H_
#define TALLIX_COMPONENT_PENDING_OPERATION_H_

// The frozen text still includes this rule from here until it calls the
// rules folder itself.
#include "component/rules/pending_operation.h"

#endif  // TALLIX_COMPONENT_PENDING_OPERATION_H_
