#ifndef WEB_SRC_RESULT_JS_H_
#define WEB_SRC_RESULT_JS_H_

#include <emscripten/val.h>

#include <string>

#include "tallix/evaluate.h"

namespace tallix::web {

// Returns `result` as the object tallix.js hands on: { value, text, real,
// errors, failed, expression_after, steps, exception }, exception null or
// { type, message }.
emscripten::val ResultToJs(const Result& result);

// The separator that `s` names, `if_empty` for an empty text.
inline char Separator(const std::string& s, char if_empty) { return s.empty() ? if_empty : s[0]; }

// Variables that ask `lookup(name)`, which returns a number, null to refuse,
// or false when the host's function threw (tallix.js keeps the exception).
Variables LookupFromJs(const emscripten::val& lookup);

// ResultToJs(result), or null when the calculation stopped because the
// lookup of LookupFromJs threw.
emscripten::val ResultOrNull(const Result& result);

}  // namespace tallix::web

#endif  // WEB_SRC_RESULT_JS_H_
