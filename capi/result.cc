// The result object: a tallix::Result read through the C interface.
#include "capi/result.h"

#include <exception>
#include <memory>

#include "capi/boundary.h"
#include "tallix/numbers.h"

namespace tallix::capi {

// Turns a finished tallix::Result into what a C host can read: a status, a value, texts and
// reports. The evaluating functions translate their options and fix the status with the helpers
// here; the host then reads the object and frees it. StatusOf rethrows a recorded exception so
// that CurrentStatus can classify it, and looks at the failed flag only when there is none. The
// readers accept null, which those functions return when they could not build a result.
tallix_status StatusOf(const Result& result) noexcept {
  if (result.exception) {
    try {
      std::rethrow_exception(result.exception->pointer);
    } catch (...) {
      return CurrentStatus();
    }
  }
  return result.failed ? TALLIX_FAILED : TALLIX_OK;
}

static_assert(TALLIX_DEFAULT_PRECISION == kDefaultPrecision);

Options OptionsOf(const tallix_options* options) {
  Options out;
  if (options == nullptr) return out;
  // In these three fields 0 means not given and keeps the default of Options.
  if (options->precision != 0) out.precision = options->precision;
  if (options->decimal_separator != 0) out.decimal_separator = options->decimal_separator;
  if (options->thousands_separator != 0) out.thousands_separator = options->thousands_separator;
  // Copied without such a test: a 0 here replaces the default as well.
  out.max_work = options->max_work;
  return out;
}

tallix_result* InvalidArgumentResult() {
  auto out = std::make_unique<tallix_result>();
  out->status = TALLIX_INVALID_ARGUMENT;
  out->result.failed = true;
  // Gives the object a text at once, so a host that reads it without looking at the status finds
  // "0" and not an empty string.
  out->result.text.push_back('0');
  return out.release();
}

}  // namespace tallix::capi

extern "C" {

void tallix_result_free(tallix_result* result) {
  tallix::capi::CheckLive(result);
  delete result;
}

tallix_status tallix_result_status(const tallix_result* result) {
  tallix::capi::CheckLive(result);
  return result == nullptr ? TALLIX_OUT_OF_MEMORY : result->status;
}

double tallix_result_value(const tallix_result* result) {
  tallix::capi::CheckLive(result);
  return result == nullptr ? 0.0 : result->result.ToDouble();
}

tallix_real tallix_result_value_real(const tallix_result* result) {
  tallix::capi::CheckLive(result);
  return tallix::capi::ToC(result == nullptr ? tallix::Real{} : result->result.value);
}

const char* tallix_result_text(const tallix_result* result, size_t* length) {
  tallix::capi::CheckLive(result);
  if (result == nullptr) return tallix::capi::EmptyText(length);
  // A compiled formula's result gets its text on the first reading and keeps it for later ones.
  // That reading writes to the object despite the const pointer, so two threads must not make it
  // at once.
  if (result->text_pending) {
    try {
      result->result.text = tallix::FormatNumber(result->result.value, result->text_precision,
                                                 result->text_separator);
      // Cleared only after the text is stored, so a reading that ran out of memory can be tried
      // again.
      result->text_pending = false;
    } catch (...) {
      return tallix::capi::EmptyText(length);  // out of memory
    }
  }
  return tallix::capi::TextOut(result->result.text, length);
}

const char* tallix_result_message(const tallix_result* result, size_t* length) {
  tallix::capi::CheckLive(result);
  // Only an exception has a message; errors that were merely reported are read through the report
  // functions below.
  if (result == nullptr || !result->result.exception) return tallix::capi::EmptyText(length);
  return tallix::capi::TextOut(result->result.exception->message, length);
}

size_t tallix_result_report_count(const tallix_result* result) {
  tallix::capi::CheckLive(result);
  return result == nullptr ? 0 : result->result.reports.size();
}

int tallix_result_report_number(const tallix_result* result, size_t index) {
  tallix::capi::CheckLive(result);
  // An index past the end answers 0 here and an empty text in tallix_result_report_text.
  if (result == nullptr || index >= result->result.reports.size()) return 0;
  return result->result.reports[index].number;
}

const char* tallix_result_report_text(const tallix_result* result, size_t index, size_t* length) {
  tallix::capi::CheckLive(result);
  if (result == nullptr || index >= result->result.reports.size()) {
    return tallix::capi::EmptyText(length);
  }
  return tallix::capi::TextOut(result->result.reports[index].text, length);
}

}  // extern "C"
