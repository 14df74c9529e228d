#ifndef TALLIX_CAPI_RESULT_H_
#define TALLIX_CAPI_RESULT_H_

#include "tallix/evaluate.h"
#include "tallix/tallix_c.h"

// What tallix_evaluate returns: the Result and its status.
struct tallix_result {
  tallix::Result result;
  tallix_status status = TALLIX_OK;
};

namespace tallix::capi {

// The status of a calculation that gave `result`.
tallix_status StatusOf(const Result& result) noexcept;

// The C++ options for `options` (null: the defaults).
Options OptionsOf(const tallix_options* options);

}  // namespace tallix::capi

#endif  // TALLIX_CAPI_RESULT_H_
