#ifndef TALLIX_CAPI_FORMULA_H_
#define TALLIX_CAPI_FORMULA_H_

#include "capi/boundary.h"
#include "tallix/formula.h"
#include "tallix/tallix_c.h"

// What tallix_compile returns.
struct tallix_formula {
  tallix::capi::LiveMark<tallix::capi::kFormulaMark> mark;
  tallix::Formula formula;
  // How a result's text is written when it is read.
  int precision;
  char decimal_separator;
};

#endif  // TALLIX_CAPI_FORMULA_H_
