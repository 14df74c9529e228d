#ifndef TALLIX_COMPONENT_OPERATOR_TABLE_H_
#define TALLIX_COMPONENT_OPERATOR_TABLE_H_

// The plain path still includes the table from here until it calls the
// rules folder itself.
#include "component/rules/operator_table.h"

#endif  // TALLIX_COMPONENT_OPERATOR_TABLE_H_
