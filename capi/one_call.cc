// tallix_evaluate: tallix::Evaluate with the host's C lookup, its Result kept
// in a result object.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capi/boundary.h"
#include "tallix/evaluate.h"
#include "tallix/tallix_c.h"

struct tallix_result {
  tallix::Result result;
  tallix_status status = TALLIX_OK;
};

namespace {

tallix_status StatusOf(const tallix::Result& result) {
  if (result.exception) {
    try {
      std::rethrow_exception(result.exception->pointer);
    } catch (...) {
      return tallix::capi::CurrentStatus();
    }
  }
  return result.failed ? TALLIX_FAILED : TALLIX_OK;
}

tallix::Options OptionsOf(const tallix_options* options) {
  tallix::Options out;
  if (options == nullptr) return out;
  if (options->precision != 0) out.precision = options->precision;
  if (options->decimal_separator != 0) out.decimal_separator = options->decimal_separator;
  if (options->thousands_separator != 0) out.thousands_separator = options->thousands_separator;
  out.max_work = options->max_work;
  return out;
}

}  // namespace

extern "C" {

tallix_result* tallix_evaluate(const char* text, size_t length, tallix_lookup_fn lookup, void* user,
                               const tallix_options* options) {
  try {
    auto out = std::make_unique<tallix_result>();
    if (text == nullptr && length != 0) {
      out->status = TALLIX_INVALID_ARGUMENT;
      out->result.text.push_back('0');  // as after a failure
      return out.release();
    }
    // As on a handle, a lookup finds the last value given in *real.
    tallix::Real slot;
    const tallix::Variables variables(
        [lookup, user, &slot](std::string_view name) -> std::optional<tallix::Real> {
          if (lookup == nullptr) return std::nullopt;
          if (!tallix::capi::AskLookup(lookup, user, std::string(name), slot)) return std::nullopt;
          return slot;
        });
    out->result = tallix::Evaluate(std::string_view(text == nullptr ? "" : text, length), variables,
                                   OptionsOf(options));
    out->status = StatusOf(out->result);
    return out.release();
  } catch (...) {
    return nullptr;
  }
}

void tallix_result_free(tallix_result* result) { delete result; }

tallix_status tallix_result_status(const tallix_result* result) {
  return result == nullptr ? TALLIX_OUT_OF_MEMORY : result->status;
}

double tallix_result_value(const tallix_result* result) {
  return result == nullptr ? 0.0 : result->result.ToDouble();
}

tallix_real tallix_result_real(const tallix_result* result) {
  return tallix::capi::ToC(result == nullptr ? tallix::Real{} : result->result.value);
}

const char* tallix_result_text(const tallix_result* result, size_t* length) {
  if (result == nullptr) return tallix::capi::EmptyText(length);
  return tallix::capi::TextOut(result->result.text, length);
}

const char* tallix_result_message(const tallix_result* result, size_t* length) {
  if (result == nullptr || !result->result.exception) return tallix::capi::EmptyText(length);
  return tallix::capi::TextOut(result->result.exception->message, length);
}

size_t tallix_result_report_count(const tallix_result* result) {
  return result == nullptr ? 0 : result->result.reports.size();
}

int tallix_result_report_number(const tallix_result* result, size_t index) {
  if (result == nullptr || index >= result->result.reports.size()) return 0;
  return result->result.reports[index].number;
}

const char* tallix_result_report_text(const tallix_result* result, size_t index, size_t* length) {
  if (result == nullptr || index >= result->result.reports.size()) {
    return tallix::capi::EmptyText(length);
  }
  return tallix::capi::TextOut(result->result.reports[index].text, length);
}

}  // extern "C"
