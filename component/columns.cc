// Formula::Columns: a formula calculated over many rows, each row exactly
// what Formula::Value gives for its values.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/numbers/real_arithmetic.h"
#include "platform/thread_message_hook.h"
#include "tallix/formula.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"

namespace tallix {
namespace detail {

// What the columns code reads of a Column.
struct ColumnAccess {
  // The value of row r as the double a value by position is: a double as
  // given, a Real as its double, exactly.
  static double At(const Column& c, std::size_t r) {
    if (c.data_ == nullptr) return c.one_;
    const unsigned char* at = c.data_ + static_cast<std::ptrdiff_t>(r) * c.stride_;
    if (c.kind_ == Column::Kind::kDouble) {
      double d = 0;
      std::memcpy(&d, at, sizeof d);
      return d;
    }
    if (c.kind_ == Column::Kind::kReal) {
      Real real;
      std::memcpy(&real, at, sizeof real);
      return ToRealDouble(real);
    }
    std::uint64_t word = 0;
    for (int i = 0; i < Real::kSize; ++i) word |= std::uint64_t{at[i]} << (8 * i);
    return WordToDouble(word);
  }
  static bool IsReal(const Column& c) { return c.kind_ != Column::Kind::kDouble; }
  static bool Known(const Column& c, std::size_t r) {
    return c.known_ == nullptr || c.known_[r] != 0;
  }
  static Column WithKnown(Column c, const void* known, std::size_t rows) {
    static constexpr unsigned char kNone = 0;
    c.known_ = known != nullptr ? static_cast<const unsigned char*>(known) : &kNone;
    c.known_rows_ = rows;
    return c;
  }
  // Whether the column has a value (and a flag) for each of `rows` rows.
  static bool Covers(const Column& c, std::size_t rows) {
    return (c.data_ == nullptr || c.rows_ == rows) &&
           (c.known_ == nullptr || c.known_rows_ == rows);
  }

  template <typename T>
  static Column Make(const T* first, std::size_t rows, std::ptrdiff_t stride, Column::Kind kind) {
    Column c;
    c.data_ = reinterpret_cast<const unsigned char*>(first);
    c.rows_ = rows;
    c.stride_ = stride;
    c.kind_ = kind;
    if (c.data_ == nullptr) {
      // An empty span may have no data: still a column of no rows.
      static constexpr unsigned char kNone = 0;
      c.data_ = &kNone;
      c.stride_ = 0;
    }
    return c;
  }
};

namespace {

// The calling thread's message hook, set aside while the rows are
// calculated and given its turn between blocks; put back at the end.
class HookAside {
 public:
  HookAside() : hook_(ThreadMessagesHook()) {
    if (hook_) SetProcessMessagesHook(nullptr);
  }
  ~HookAside() {
    if (hook_) SetProcessMessagesHook(std::move(hook_));
  }
  HookAside(const HookAside&) = delete;
  HookAside& operator=(const HookAside&) = delete;

  void Turn() const { ProcessMessages(hook_); }

 private:
  ProcessMessagesHook hook_;
};

// Rows between two turns of the message hook and two readings of the
// cancel flag.
constexpr std::size_t kBlockRows = 1024;

void CheckSizes(std::span<const Column> columns, std::size_t rows, std::size_t statuses) {
  if (statuses != 0 && statuses != rows) {
    throw std::invalid_argument("Formula::Columns: statuses must be empty or one per row");
  }
  for (const Column& c : columns) {
    if (!ColumnAccess::Covers(c, rows)) {
      throw std::invalid_argument("Formula::Columns: a column's rows are not the output's");
    }
  }
}

// Row r of the columns as Formula::Value takes it: by position when every
// name has its value, else by a lookup that refuses the names without one.
ValueResult RowValue(const Formula& formula, std::span<const Column> columns, std::size_t r,
                     std::vector<double>& row) {
  bool all_known = true;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    row[i] = ColumnAccess::At(columns[i], r);
    all_known = all_known && ColumnAccess::Known(columns[i], r);
  }
  if (all_known) return formula.Value(std::span<const double>(row));
  const std::vector<std::string>& names = formula.Names();
  return formula.Value(Variables([&](std::string_view name) -> std::optional<Real> {
    const auto i =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    if (i >= columns.size() || !ColumnAccess::Known(columns[i], r)) return std::nullopt;
    // A Real's double reads back as itself; a double is stored, raising
    // EOverflow beyond the range, when its name is asked.
    return ColumnAccess::IsReal(columns[i]) ? FromRealDouble(row[i]) : RealFromDouble(row[i]);
  }));
}

template <typename Out>
std::size_t RunColumns(const Formula& formula, std::span<const Column> columns,
                       std::span<Out> values, std::span<Status> statuses) {
  CheckSizes(columns, values.size(), statuses.size());
  // Columns beyond the names are not read.
  columns = columns.first(std::min(columns.size(), formula.Names().size()));
  std::vector<double> row(columns.size());
  const HookAside hook;
  std::size_t failed = 0;
  for (std::size_t begin = 0; begin < values.size(); begin += kBlockRows) {
    if (begin != 0) hook.Turn();
    const std::size_t end = std::min(values.size(), begin + kBlockRows);
    for (std::size_t r = begin; r < end; ++r) {
      const ValueResult v = RowValue(formula, columns, r, row);
      if constexpr (std::is_same_v<Out, Real>) {
        values[r] = v.ToReal();
      } else {
        values[r] = v.value;
      }
      if (!statuses.empty()) statuses[r] = v.status;
      failed += v.Failed();
    }
  }
  return failed;
}

}  // namespace
}  // namespace detail

Column::Column(std::span<const double> rows)
    : Column(detail::ColumnAccess::Make(rows.data(), rows.size(), sizeof(double), Kind::kDouble)) {}

Column::Column(std::span<const Real> rows)
    : Column(detail::ColumnAccess::Make(rows.data(), rows.size(), sizeof(Real), Kind::kReal)) {}

Column::Column(double every_row) : one_(every_row), kind_(Kind::kDouble) {}

Column::Column(Real every_row) : one_(detail::ToRealDouble(every_row)), kind_(Kind::kReal) {}

Column Column::Strided(const double* first, std::size_t rows, std::ptrdiff_t stride) {
  return detail::ColumnAccess::Make(first, rows, stride, Kind::kDouble);
}

Column Column::Strided(const Real* first, std::size_t rows, std::ptrdiff_t stride) {
  return detail::ColumnAccess::Make(first, rows, stride, Kind::kReal);
}

Column Column::StoredBytes(const std::uint8_t* first, std::size_t rows, std::ptrdiff_t stride) {
  return detail::ColumnAccess::Make(first, rows, stride, Kind::kStoredBytes);
}

Column Column::WithKnown(std::span<const bool> known) const {
  return detail::ColumnAccess::WithKnown(*this, known.data(), known.size());
}

Column Column::WithKnown(std::span<const std::uint8_t> known) const {
  return detail::ColumnAccess::WithKnown(*this, known.data(), known.size());
}

std::size_t Formula::Columns(std::span<const Column> columns, std::span<double> values,
                             std::span<Status> statuses, const ColumnOptions&) const {
  return detail::RunColumns(*this, columns, values, statuses);
}

std::size_t Formula::Columns(std::span<const Column> columns, std::span<Real> values,
                             std::span<Status> statuses, const ColumnOptions&) const {
  return detail::RunColumns(*this, columns, values, statuses);
}

}  // namespace tallix
