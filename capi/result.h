#ifndef TALLIX_CAPI_RESULT_H_
#define TALLIX_CAPI_RESULT_H_

#include "capi/boundary.h"
#include "tallix/evaluate.h"
#include "tallix/tallix_c.h"

// What tallix_evaluate returns: the Result and its status.
struct tallix_result {
  tallix::capi::LiveMark<tallix::capi::kResultMark> mark;
  // Mutable for a text written when it is first read.
  mutable tallix::Result result;
  tallix_status status = TALLIX_OK;
  // A formula's result is made without its text, which is written with
  // these when it is first read.
  mutable bool text_pending = false;
  int text_precision = 12;
  char text_separator = '.';
};

namespace tallix::capi {

// The status of a calculation that gave `result`.
tallix_status StatusOf(const Result& result) noexcept;

// The C++ options for `options` (null: the defaults).
Options OptionsOf(const tallix_options* options);

// A new result with the status TALLIX_INVALID_ARGUMENT, as after a failure;
// throws std::bad_alloc.
tallix_result* InvalidArgumentResult();

}  // namespace tallix::capi

#endif  // TALLIX_CAPI_RESULT_H_
