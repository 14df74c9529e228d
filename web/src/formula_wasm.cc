// tallix::Formula for JavaScript: tallix.js wraps this class into compile().
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/formula.h"
#include "tallix/numbers.h"
#include "web/src/result_js.h"

namespace tallix::web {
namespace {

using emscripten::val;

class FormulaJs {
 public:
  FormulaJs(const std::string& text, int precision, const std::string& decimal,
            const std::string& thousands, double max_work)
      : formula_(text, Options{.precision = precision,
                               .decimal_separator = Separator(decimal, '.'),
                               .thousands_separator = Separator(thousands, ' '),
                               .max_work = static_cast<std::uint64_t>(max_work)}) {}

  val Names() const {
    val out = val::array();
    for (const std::string& name : formula_.Names()) out.call<void>("push", name);
    return out;
  }

  bool Compiled() const { return formula_.Compiled(); }

  // `lookup(name)` returns a number, null to refuse, or false when the host's
  // function threw; returns null in that case.
  val Evaluate(val lookup) const {
    return ResultOrNull(formula_.Evaluate(LookupFromJs(lookup), true));
  }

  // `columns[i]` holds the values of the i-th name (a Float64Array of
  // `rows`) or is null, and `present[i]` is null when every value is there or
  // a Uint8Array that is 0 where the name is refused. Returns the results of
  // the rows up to the first one that an exception left, which is the last.
  val Columns(val columns, val present, int rows) const {
    const std::size_t width = formula_.Names().size();
    std::vector<std::vector<double>> values(width);
    std::vector<std::vector<std::uint8_t>> given(width);
    for (std::size_t i = 0; i < width; ++i) {
      const val column = columns[i];
      if (column.isNull()) continue;
      values[i] = emscripten::convertJSArrayToNumberVector<double>(column);
      if (!present[i].isNull()) {
        given[i] = emscripten::convertJSArrayToNumberVector<std::uint8_t>(present[i]);
      }
    }
    val out = val::array();
    std::vector<double> row(width);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
      bool complete = true;
      for (std::size_t i = 0; i < width; ++i) {
        const bool has = !values[i].empty() && (given[i].empty() || given[i][r] != 0);
        complete = complete && has;
        if (has) row[i] = values[i][r];
      }
      Result result;
      if (complete) {
        result = formula_.Evaluate(std::span<const double>(row), true);
      } else {
        result =
            formula_.Evaluate(Variables([&](std::string_view name) -> std::optional<double> {
                                for (std::size_t i = 0; i < width; ++i) {
                                  if (formula_.Names()[i] != name) continue;
                                  if (values[i].empty() || (!given[i].empty() && given[i][r] == 0))
                                    break;
                                  return values[i][r];
                                }
                                return std::nullopt;
                              }),
                              true);
      }
      out.call<void>("push", ResultToJs(result));
      if (result.exception) break;
    }
    return out;
  }

 private:
  Formula formula_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(tallix_formula) {
  emscripten::class_<FormulaJs>("Formula")
      .constructor<const std::string&, int, const std::string&, const std::string&, double>()
      .function("names", &FormulaJs::Names)
      .function("compiled", &FormulaJs::Compiled)
      .function("evaluate", &FormulaJs::Evaluate)
      .function("columns", &FormulaJs::Columns);
}

}  // namespace tallix::web
