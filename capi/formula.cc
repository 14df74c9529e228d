// The compiled formula: a tallix::Formula calculated with values by position.
#include "tallix/formula.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "capi/boundary.h"
#include "capi/formula.h"
#include "capi/result.h"
#include "tallix/regional_settings.h"
#include "tallix/tallix_c.h"

namespace {

// The result of `formula` with `values`, its text left to be written when
// it is read: a host that wants the value alone does not pay for it.
template <typename Value>
tallix_result* Run(const tallix_formula* formula, std::span<const Value> values) {
  tallix::capi::CheckLive(formula);
  // Owned here until release(), so that an exception from Evaluate frees the half-made result on
  // its way to the caller's catch block.
  auto out = std::make_unique<tallix_result>();
  out->result = formula->formula.Evaluate(values);
  out->status = tallix::capi::StatusOf(out->result);
  // Copied out of the formula because the text is written later, by tallix_result_text, when the
  // formula may already have been freed.
  out->text_precision = formula->precision;
  out->text_separator = formula->decimal_separator;
  out->text_pending = true;
  return out.release();
}

}  // namespace

extern "C" {

tallix_formula* tallix_compile(const char* text, size_t length, const tallix_options* options) {
  if (text == nullptr && length != 0) return nullptr;
  try {
    const tallix::Options cpp = tallix::capi::OptionsOf(options);
    // The separator is settled once, at compile time: the option if given, else the regional
    // setting of that moment. A later change of the settings does not alter the texts of this
    // formula's results.
    const char decimal =
        cpp.decimal_separator.value_or(tallix::CurrentRegionalSettings().decimal_separator);
    return new tallix_formula{
        {},
        tallix::Formula(std::string_view(text == nullptr ? "" : text, length), cpp),
        cpp.precision,
        decimal};
  } catch (...) {
    // Null is the only sign of failure; the exception's kind and message are dropped here.
    return nullptr;
  }
}

void tallix_formula_free(tallix_formula* formula) {
  tallix::capi::CheckLive(formula);
  delete formula;
}

size_t tallix_formula_name_count(const tallix_formula* formula) {
  tallix::capi::CheckLive(formula);
  return formula == nullptr ? 0 : formula->formula.Names().size();
}

const char* tallix_formula_name(const tallix_formula* formula, size_t index, size_t* length) {
  tallix::capi::CheckLive(formula);
  // Tested before indexing: with two names, index 2 gives an empty text.
  if (formula == nullptr || index >= formula->formula.Names().size()) {
    return tallix::capi::EmptyText(length);
  }
  return tallix::capi::TextOut(formula->formula.Names()[index], length);
}

int tallix_formula_names_complete(const tallix_formula* formula) {
  return formula != nullptr && formula->formula.NamesComplete() ? 1 : 0;
}

tallix_result* tallix_formula_evaluate(const tallix_formula* formula, const double* values,
                                       size_t count) {
  try {
    // Checked inside the try because InvalidArgumentResult allocates too, and its exception must
    // not leave a C function.
    if (formula == nullptr || (values == nullptr && count != 0)) {
      return tallix::capi::InvalidArgumentResult();
    }
    return Run(formula, std::span<const double>(values, count));
  } catch (...) {
    // The host can still pass this null on: tallix_result_status reads it as TALLIX_OUT_OF_MEMORY.
    return nullptr;
  }
}

tallix_result* tallix_formula_evaluate_real(const tallix_formula* formula,
                                            const tallix_real* values, size_t count) {
  try {
    if (formula == nullptr || (values == nullptr && count != 0)) {
      return tallix::capi::InvalidArgumentResult();
    }
    // Evaluate takes a span of Real, so the C values are first converted one by one into an array
    // that lives until Run returns.
    std::vector<tallix::Real> reals;
    reals.reserve(count);
    for (size_t i = 0; i < count; ++i) reals.push_back(tallix::capi::FromC(values[i]));
    return Run(formula, std::span<const tallix::Real>(reals));
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
