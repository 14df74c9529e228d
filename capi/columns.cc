// A formula over columns of values: tallix::Formula::Columns for C.
#include <cstdint>
#include <span>
#include <vector>

#include "capi/boundary.h"
#include "capi/formula.h"
#include "tallix/formula.h"
#include "tallix/tallix_c.h"

namespace {

// A row's status is the byte of its tallix::Status.
static_assert(sizeof(tallix::Status) == sizeof(unsigned char));
// The host reads with these constants the same bytes that the calculation writes as
// tallix::Status, without a translation between them, so a value changed on one side alone has to
// stop the build.
static_assert(static_cast<int>(tallix::Status::kOk) == TALLIX_ROW_OK);
static_assert(static_cast<int>(tallix::Status::kCancelled) == TALLIX_ERROR_CANCELLED);
static_assert(static_cast<int>(tallix::Status::kFailed) == TALLIX_ROW_FAILED);
static_assert(static_cast<int>(tallix::Status::kEOverflow) == TALLIX_ROW_OVERFLOW);
static_assert(static_cast<int>(tallix::Status::kEDivByZero) == TALLIX_ROW_DIVISION_BY_ZERO);
static_assert(static_cast<int>(tallix::Status::kInvalidArgument) == TALLIX_ROW_INVALID_ARGUMENT);
static_assert(static_cast<int>(tallix::Status::kOtherException) == TALLIX_ROW_INTERNAL_ERROR);

// The first source that is set wins: doubles, then reals, then the single value that stands for
// every row.
tallix::Column ColumnOf(const tallix_column& c, size_t rows) {
  // Strides count bytes, and 0 means packed. For doubles of 8 bytes, row 3 starts at byte 24 with
  // stride 0 and at byte 48 with stride 16.
  const auto stride = [&](std::ptrdiff_t size) { return c.stride != 0 ? c.stride : size; };
  tallix::Column column =
      c.doubles != nullptr ? tallix::Column::Strided(c.doubles, rows, stride(sizeof(double)))
      : c.reals != nullptr
          ? tallix::Column::StoredBytes(c.reals->bytes, rows, stride(sizeof(tallix_real)))
          : tallix::Column(c.every_row);
  // `known` holds one byte per row, side by side: the column's stride does not apply to it.
  if (c.known != nullptr) column = column.WithKnown(std::span<const std::uint8_t>(c.known, rows));
  return column;
}

}  // namespace

extern "C" {

tallix_status tallix_formula_columns(const tallix_formula* formula, const tallix_column* columns,
                                     size_t column_count, size_t rows, double* values,
                                     unsigned char* statuses,
                                     const tallix_columns_options* options) {
  tallix::capi::CheckLive(formula);
  // Null arrays pass only when their count is zero; `statuses` may be null whatever the number of
  // rows.
  if (formula == nullptr || (columns == nullptr && column_count != 0) ||
      (values == nullptr && rows != 0)) {
    return TALLIX_INVALID_ARGUMENT;
  }
  try {
    std::vector<tallix::Column> cpp;
    cpp.reserve(column_count);
    for (size_t i = 0; i < column_count; ++i) cpp.push_back(ColumnOf(columns[i], rows));
    tallix::ColumnOptions cpp_options;
    if (options != nullptr) {
      // Without options the defaults of ColumnOptions stand; in a given struct, 0 threads is
      // passed on as 1.
      cpp_options.threads = options->threads == 0 ? 1 : options->threads;
      cpp_options.portable = options->portable != 0;
    }
    // A null `statuses` becomes an empty span, since a span of `rows` elements over null would
    // claim memory that is not there.
    formula->formula.Columns(cpp, std::span<double>(values, rows),
                             std::span<tallix::Status>(reinterpret_cast<tallix::Status*>(statuses),
                                                       statuses == nullptr ? 0 : rows),
                             cpp_options);
    return TALLIX_OK;
  } catch (...) {
    return tallix::capi::CurrentStatus();
  }
}

}  // extern "C"
