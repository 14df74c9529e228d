#ifndef TALLIX_COMPONENT_LEVEL_SCAN_H_
#define TALLIX_COMPONENT_LEVEL_SCAN_H_

// The frozen text still includes this rule from here until it calls the
// rules folder itself.
#include "component/rules/level_scan.h"

#endif  // TALLIX_COMPONENT_LEVEL_SCAN_H_
