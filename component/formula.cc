// Formula: a text compiled once, evaluated with values by position or by a
// lookup.
#include "tallix/formula.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "component/tallix_core.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"

namespace tallix {
namespace detail {

struct FormulaData {
  std::string text;
  Options options;
  std::vector<std::string> names;
  bool compiled = false;
};

namespace {

constexpr bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The names standing in `text`, in order of first appearance, each once;
// an exponent letter belongs to its number.
std::vector<std::string> NamesIn(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '.') {
      while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
      std::size_t k = i;
      if (k < text.size() && (text[k] == 'E' || text[k] == 'e')) {
        ++k;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
          while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
          i = k;
        }
      }
    } else if (IsNameStart(c)) {
      const std::size_t begin = i;
      while (i < text.size() && IsNameChar(text[i])) ++i;
      std::string name(text.substr(begin, i - begin));
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
      }
    } else {
      ++i;
    }
  }
  return names;
}

// The index of `name` among `names`, or none.
std::optional<std::size_t> Position(const std::vector<std::string>& names, std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names.begin());
}

}  // namespace
}  // namespace detail

Formula::Formula(std::string_view text, const Options& options) {
  auto data = std::make_shared<detail::FormulaData>();
  const RegionalSettings regional = CurrentRegionalSettings();
  data->options = options;
  if (!data->options.decimal_separator) {
    data->options.decimal_separator = regional.decimal_separator;
  }
  if (!data->options.thousands_separator) {
    data->options.thousands_separator = regional.thousands_separator;
  }
  data->text = std::string(text);
  data->names = detail::NamesIn(detail::StripBlanks(text, *data->options.thousands_separator));
  data_ = std::move(data);
}

const std::vector<std::string>& Formula::Names() const { return data_->names; }

bool Formula::Compiled() const { return data_->compiled; }

Result Formula::Evaluate(const Variables& variables, bool with_text) const {
  Result result = tallix::Evaluate(data_->text, variables, data_->options);
  if (!with_text) result.text.clear();
  return result;
}

Result Formula::Evaluate(std::span<const Real> values, bool with_text) const {
  const std::vector<std::string>& names = data_->names;
  return Evaluate(Variables([&names, values](std::string_view name) -> std::optional<Real> {
                    const std::optional<std::size_t> i = detail::Position(names, name);
                    if (!i || *i >= values.size()) return std::nullopt;
                    return values[*i];
                  }),
                  with_text);
}

Result Formula::Evaluate(std::span<const double> values, bool with_text) const {
  const std::vector<std::string>& names = data_->names;
  return Evaluate(Variables([&names, values](std::string_view name) -> std::optional<double> {
                    const std::optional<std::size_t> i = detail::Position(names, name);
                    if (!i || *i >= values.size()) return std::nullopt;
                    return values[*i];
                  }),
                  with_text);
}

}  // namespace tallix
