#include <string>

#include "component/rules/errors.h"
#include "component/tallix_core.h"

// Reporting an error: the one place where an error's row of the error table
// becomes the fields, the event and the stop of a calculation.
namespace tallix::detail {

// An error is reported as its row says: counted, the number and the text
// written, and the calculation stopped before or after OnError runs.
void TallixCore::Report(ErrorKind kind, std::string_view name) {
  const ErrorInfo& row = ErrorRow(kind);
  std::string text(row.text);
  text.append(name);
  if (row.counted) CountWork(text.size() + 1);
  t_.ErrorNumber_ = static_cast<std::int16_t>(row.number);
  t_.ErrorText_ = std::move(text);
  if (row.flag_before_handler) Stop(row.clears_value);
  if (t_.OnError) t_.OnError(t_.ErrorNumber_, t_.ErrorText_);
  if (!row.flag_before_handler) Stop(row.clears_value);
}

void TallixCore::Stop(bool clear_value) {
  t_.ErrorFlag_ = true;
  if (clear_value) t_.Value_ = Real{};
}

}  // namespace tallix::detail
