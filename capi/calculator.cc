// The calculator handle: a TTallix whose events call the host's C callbacks.
#include <atomic>
#include <optional>
#include <string>

#include "capi/boundary.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix.h"
#include "tallix/tallix_c.h"

// Keeps one evaluator together with the host's settings and lets C code drive it through plain
// functions. The setters store callbacks, a work limit and a separator; tallix_calculate then runs
// the expression, during which the evaluator's events come back through the stored callbacks with
// their user pointers. The value and error functions read what the evaluator holds afterwards. An
// exception caught on the way becomes a status, or a null handle from tallix_create.
struct tallix_calculator {
  tallix::capi::LiveMark<tallix::capi::kCalculatorMark> mark;
  tallix::TTallix tallix{nullptr};
  tallix_lookup_fn lookup = nullptr;
  void* lookup_user = nullptr;
  tallix_error_fn on_error = nullptr;
  void* error_user = nullptr;
  char thousands_separator = 0;  // 0: the regional settings'
  // Held by the tallix_calculate that runs, over the reading of its outcome
  // too: once TTallix::Calculate has returned, another thread's call may
  // start and write the fields that the outcome is read from.
  std::atomic<bool> calculating{false};
};

using tallix::capi::CheckLive;
using tallix::capi::EmptyText;
using tallix::capi::TextOut;

extern "C" {

tallix_calculator* tallix_create(void) {
  try {
    return new tallix_calculator;
  } catch (...) {
    return nullptr;
  }
}

void tallix_free(tallix_calculator* calc) {
  CheckLive(calc);
  delete calc;
}

tallix_status tallix_set_expression(tallix_calculator* calc, const char* text, size_t length) {
  CheckLive(calc);
  if (calc == nullptr || (text == nullptr && length != 0)) return TALLIX_INVALID_ARGUMENT;
  try {
    // A null text gets this far only with length 0, and "" then stands in for it. The length is
    // counted, so the expression may hold NUL bytes.
    calc->tallix.Expression.assign(text == nullptr ? "" : text, length);
    return TALLIX_OK;
  } catch (...) {
    return tallix::capi::CurrentStatus();
  }
}

const char* tallix_expression(const tallix_calculator* calc, size_t* length) {
  CheckLive(calc);
  return calc == nullptr ? EmptyText(length) : TextOut(calc->tallix.Expression, length);
}

// The handlers capture only the handle, which std::function keeps in place:
// assigning them allocates nothing and cannot throw.
void tallix_set_lookup(tallix_calculator* calc, tallix_lookup_fn lookup, void* user) {
  CheckLive(calc);
  if (calc == nullptr) return;
  calc->lookup = lookup;
  calc->lookup_user = user;
  // A null lookup clears the event, so the handler below is installed only when there is a
  // callback to ask.
  if (lookup == nullptr) {
    calc->tallix.OnGetVariable = nullptr;
    return;
  }
  calc->tallix.OnGetVariable = [calc](std::string name, tallix::Real& value, bool& accepted) {
    accepted = tallix::capi::AskLookup(calc->lookup, calc->lookup_user, name, value);
  };
}

void tallix_set_error_handler(tallix_calculator* calc, tallix_error_fn handler, void* user) {
  CheckLive(calc);
  if (calc == nullptr) return;
  calc->on_error = handler;
  calc->error_user = user;
  if (handler == nullptr) {
    calc->tallix.OnError = nullptr;
    return;
  }
  calc->tallix.OnError = [calc](int number, std::string text) {
    // The text belongs to this handler's own parameter: the pointer is good until the host's
    // callback returns, and a host that wants it later must copy it.
    calc->on_error(calc->error_user, number, text.c_str(), text.size());
  };
}

void tallix_set_max_work(tallix_calculator* calc, uint64_t max_work) {
  CheckLive(calc);
  if (calc != nullptr) calc->tallix.MaxWork = max_work;
}

tallix_status tallix_set_thousands_separator(tallix_calculator* calc, char separator) {
  CheckLive(calc);
  if (calc == nullptr) return TALLIX_INVALID_ARGUMENT;
  try {
    // Zero skips the check because it selects the regional settings. A refused separator leaves
    // the earlier one in place.
    if (separator != 0 && tallix::SeparatorError(separator)) return TALLIX_INVALID_ARGUMENT;
  } catch (...) {
    return tallix::capi::CurrentStatus();
  }
  calc->thousands_separator = separator;
  return TALLIX_OK;
}

tallix_status tallix_calculate(tallix_calculator* calc) {
  CheckLive(calc);
  if (calc == nullptr) return TALLIX_INVALID_ARGUMENT;
  // Testing and claiming are one step: of two threads arriving together, one reads false and goes
  // on, the other reads true and is told TALLIX_BUSY, as is a callback that calls back in on the
  // same handle. This return stands before `release` exists, so a refused call cannot clear the
  // flag of the one running.
  if (calc->calculating.exchange(true, std::memory_order_acquire)) return TALLIX_BUSY;
  struct Release {
    std::atomic<bool>& calculating;
    ~Release() { calculating.store(false, std::memory_order_release); }
  } release{calc->calculating};
  try {
    // Declared outside the `if` so that the override lasts until Calculate has returned. It starts
    // from a copy of the current settings, so only the thousands separator differs.
    std::optional<tallix::ThreadRegionalSettings> separators;
    if (calc->thousands_separator != 0) {
      tallix::RegionalSettings settings = tallix::CurrentRegionalSettings();
      settings.thousands_separator = calc->thousands_separator;
      separators.emplace(settings);
    }
    calc->tallix.Calculate();
    return calc->tallix.ErrorFlag() ? TALLIX_FAILED : TALLIX_OK;
  } catch (...) {
    return tallix::capi::CurrentStatus();
  }
}

void tallix_cancel(tallix_calculator* calc) {
  CheckLive(calc);
  // Leaves `calculating` alone, so a call from another thread is not turned away as busy while a
  // calculation runs.
  if (calc != nullptr) calc->tallix.Cancel();
}

double tallix_value(const tallix_calculator* calc) {
  CheckLive(calc);
  return calc == nullptr ? 0.0 : calc->tallix.Value().ToDouble();
}

tallix_real tallix_value_real(const tallix_calculator* calc) {
  CheckLive(calc);
  return tallix::capi::ToC(calc == nullptr ? tallix::Real{} : calc->tallix.Value());
}

int tallix_error_flag(const tallix_calculator* calc) {
  CheckLive(calc);
  return calc != nullptr && calc->tallix.ErrorFlag() ? 1 : 0;
}

int tallix_error_number(const tallix_calculator* calc) {
  CheckLive(calc);
  return calc == nullptr ? 0 : calc->tallix.ErrorNumber();
}

const char* tallix_error_text(const tallix_calculator* calc, size_t* length) {
  CheckLive(calc);
  return calc == nullptr ? EmptyText(length) : TextOut(calc->tallix.ErrorText(), length);
}

}  // extern "C"
