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
    return ResultOrNull(formula_.Evaluate(LookupFromJs(lookup), tallix::WithText::kYes));
  }

  // `columns[i]` holds the values of the i-th name (a Float64Array of
  // `rows`) or is null, and `present[i]` is null when every value is there or
  // a Uint8Array that is 0 where the name is refused. Returns { values:
  // Float64Array, statuses: Uint8Array, failed }, each row as
  // Formula::Columns gives it.
  val Columns(val columns, val present, int rows) const {
    const std::size_t width = formula_.Names().size();
    const auto count = static_cast<std::size_t>(rows);
    std::vector<std::vector<double>> values(width);
    std::vector<std::vector<std::uint8_t>> known(width);
    for (std::size_t i = 0; i < width; ++i) {
      if (columns[i].isNull()) {
        known[i].assign(count, 0);  // refused in every row
        continue;
      }
      values[i] = CopyIn<double>(columns[i], count);
      if (!present[i].isNull()) known[i] = CopyIn<std::uint8_t>(present[i], count);
    }
    std::vector<Column> in;
    in.reserve(width);
    for (std::size_t i = 0; i < width; ++i) {
      const Column column = columns[i].isNull() ? Column(0.0) : Column(std::span(values[i]));
      in.push_back(known[i].empty() ? column : column.WithKnown(std::span(known[i])));
    }
    std::vector<double> out(count);
    std::vector<Status> statuses(count);
    const std::size_t failed = formula_.Columns(in, out, statuses);
    val result = val::object();
    result.set("values", CopyOut(out.data(), count, "Float64Array"));
    // Status is a byte.
    result.set("statuses", CopyOut(reinterpret_cast<const std::uint8_t*>(statuses.data()), count,
                                   "Uint8Array"));
    result.set("failed", static_cast<double>(failed));
    return result;
  }

 private:
  // A typed array's `count` items, copied at once (TypedArray.set).
  template <typename T>
  static std::vector<T> CopyIn(const val& array, std::size_t count) {
    std::vector<T> items(count);
    // Nothing allocates between the view and the copy, so the memory the
    // view shows cannot grow away under it.
    val(emscripten::typed_memory_view(count, items.data())).call<void>("set", array);
    return items;
  }

  template <typename T>
  static val CopyOut(const T* items, std::size_t count, const char* type) {
    return val::global(type).new_(val(emscripten::typed_memory_view(count, items)));
  }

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
