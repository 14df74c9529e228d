#ifndef WEB_SRC_RESULT_JS_H_
#define WEB_SRC_RESULT_JS_H_

#include <emscripten/val.h>

#include "tallix/evaluate.h"

namespace tallix::web {

// Returns `result` as the object tallix.js hands on: { value, text, real,
// errors, failed, expression_after, steps, exception }, exception null or
// { type, message }.
emscripten::val ResultToJs(const Result& result);

}  // namespace tallix::web

#endif  // WEB_SRC_RESULT_JS_H_
