// tallix_evaluate: tallix::Evaluate with the host's C lookup, its Result kept
// in a result object.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capi/boundary.h"
#include "capi/result.h"
#include "tallix/evaluate.h"
#include "tallix/tallix_c.h"

extern "C" {

tallix_result* tallix_evaluate(const char* text, size_t length, tallix_lookup_fn lookup, void* user,
                               const tallix_options* options) {
  try {
    if (text == nullptr && length != 0) return tallix::capi::InvalidArgumentResult();
    auto out = std::make_unique<tallix_result>();
    // As on a handle, a lookup finds the last value given in *real.
    tallix::Real slot;
    const tallix::Variables variables(
        [lookup, user, &slot](std::string_view name) -> std::optional<tallix::Real> {
          if (lookup == nullptr) return std::nullopt;
          if (!tallix::capi::AskLookup(lookup, user, std::string(name), slot)) return std::nullopt;
          return slot;
        });
    out->result = tallix::Evaluate(std::string_view(text == nullptr ? "" : text, length), variables,
                                   tallix::capi::OptionsOf(options));
    out->status = tallix::capi::StatusOf(out->result);
    return out.release();
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
