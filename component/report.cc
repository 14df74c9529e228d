#include "component/report.h"

#include <cassert>
#include <string>

#include "component/rules/errors.h"
#include "component/tallix_core.h"

// Reporting an error: the one place where an error's row of the error table
// becomes a report, and for TTallix the fields, the event and the stop of a
// calculation.
namespace tallix::detail {

Report MakeReport(ErrorKind kind, std::string_view name, WorkCount& work) {
  const ErrorInfo& row = ErrorRow(kind);
  std::string text(row.text);
  text.append(name);
  if (row.counted) work.Count(TextWork(text.size()));
  return Report{row.number, std::move(text)};
}

Report EndReport(ErrorKind kind) {
  const ErrorInfo& row = ErrorRow(kind);
  assert(!row.counted);
  return Report{row.number, std::string(row.text)};
}

// An error is reported as its row says: counted, the number and the text
// written, and the calculation stopped before or after OnError runs.
void TallixCore::Report(ErrorKind kind, std::string_view name) {
  tallix::Report report = MakeReport(kind, name, work_);
  const ErrorInfo& row = ErrorRow(kind);
  t_.ErrorNumber_ = static_cast<std::int16_t>(report.number);
  t_.ErrorText_ = std::move(report.text);
  if (row.flag_before_handler) Stop(row.clears_value);
  if (t_.OnError) t_.OnError(t_.ErrorNumber_, t_.ErrorText_);
  if (!row.flag_before_handler) Stop(row.clears_value);
}

void TallixCore::Stop(bool clear_value) {
  t_.ErrorFlag_ = true;
  if (clear_value) t_.Value_ = Real{};
}

}  // namespace tallix::detail
