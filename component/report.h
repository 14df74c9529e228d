#ifndef TALLIX_COMPONENT_REPORT_H_
#define TALLIX_COMPONENT_REPORT_H_

#include <string_view>

#include "component/rules/errors.h"
#include "component/rules/work_count.h"
#include "tallix/evaluate.h"

// Reports as the error table's rows make them, for both hosts of a
// calculation (report.cc).
namespace tallix::detail {

// Returns the report of `kind`: its row's number and text, with `name`
// after the text, counted on `work` when the row says so (which throws
// WorkLimitReached past the bound, before anything is reported).
Report MakeReport(ErrorKind kind, std::string_view name, WorkCount& work);

// Returns the report of an end that is not counted: the work limit or a
// cancel.
Report EndReport(ErrorKind kind);

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_REPORT_H_
