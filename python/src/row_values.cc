/*
 * Turns Python objects into the values of a row and calculates a formula on one row. The
 * calculation first tries to convert the whole row to Reals in the caller's scratch vector and
 * passes them by position. If one value stops that, it hands the formula a lookup by name instead,
 * which searches the row and then the other values.
 */
#include "python/src/row_values.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::python {

Value ValueFromPython(py::handle object, const Describe& what) {
  if (object.is_none()) return std::monostate{};
  if (PyBytes_Check(object.ptr())) return RealFromPython(object, what);
  return FloatFromPython(object, what);
}

Result EvaluateRow(const Formula& formula, std::span<const Value> row, const OtherValues& others,
                   std::vector<Real>& reals) {
  reals.clear();
  for (const Value& value : row) {
    if (!formula.Compiled()) break;
    if (const Real* real = std::get_if<Real>(&value)) {
      reals.push_back(*real);
    } else if (const double* d = std::get_if<double>(&value)) {
      try {
        reals.push_back(RealFromDouble(*d));
      } catch (const Exception&) {
        // Not an error yet: the short vector sends the row to the lookup below, where the same
        // conversion throws if the name is asked.
        break;
      }
    } else {
      break;
    }
  }
  // An uncompiled formula with an empty row also has equal sizes, 0 and 0, so Compiled() is tested
  // again.
  if (formula.Compiled() && reals.size() == row.size()) {
    return formula.Evaluate(std::span<const Real>(reals), WithText::kYes);
  }
  const std::vector<std::string>& names = formula.Names();
  auto find = [&](std::string_view name) -> const Value* {
    const auto it = std::find(names.begin(), names.end(), name);
    // A name's index is its index in row, so row must hold a value for each of the formula's
    // names.
    if (it != names.end()) return &row[static_cast<std::size_t>(it - names.begin())];
    const auto other = others.find(std::string(name));
    return other == others.end() ? nullptr : &other->second;
  };
  return formula.Evaluate(Variables([&find](std::string_view name) -> std::optional<Real> {
                            const Value* value = find(name);
                            if (value == nullptr) return std::nullopt;
                            if (const Real* real = std::get_if<Real>(value)) return *real;
                            if (const double* d = std::get_if<double>(value)) {
                              return RealFromDouble(*d);
                            }
                            return std::nullopt;
                          }),
                          WithText::kYes);
}

}  // namespace tallix::python
