// Formula::Columns: a formula calculated over many rows, each row exactly
// what Formula::Value gives for its values.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/formula_data.h"
#include "component/numbers/load_store.h"
#include "component/numbers/real_arithmetic.h"
#include "component/plain/lean_block.h"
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
  // The doubles of rows [begin, begin + n) when they lie one after another
  // and every row gives its value; else nullptr.
  static const double* Contiguous(const Column& c, std::size_t begin) {
    if (c.data_ == nullptr || c.kind_ != Column::Kind::kDouble || c.known_ != nullptr ||
        c.stride_ != sizeof(double)) {
      return nullptr;
    }
    return reinterpret_cast<const double*>(c.data_) + begin;
  }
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

// Rows between two turns of the calling thread's message hook.
constexpr std::size_t kHookRows = 1024;

// The fewest rows worth a thread of their own.
constexpr std::size_t kRowsPerThread = 16384;

// Blocks a thread takes at once: 1,024 rows.
constexpr std::size_t kBlocksTaken = 16;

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

// Calculates the rows of blocks taken one after another from a shared
// counter, each block in lanes where it can be, each row the block cannot
// finish by the scalar path.
template <typename Out>
class ColumnsRun {
 public:
  ColumnsRun(const Formula& formula, const FormulaData& data, std::span<const Column> columns,
             std::span<Out> values, std::span<Status> statuses, const ColumnOptions& options)
      : formula_(formula),
        data_(data),
        columns_(columns),
        values_(values),
        statuses_(statuses),
        portable_(options.portable),
        // Every name needs its column, and a work bound must let a run
        // that finishes through, for the rows to go in lanes.
        lanes_(data.lean && columns.size() == data.names.size() &&
               (data.options.max_work == 0 || data.finished_work <= data.options.max_work)),
        blocks_((values.size() + kBlockRows - 1) / kBlockRows) {}

  // Runs on `threads` threads, this one among them, which alone gives the
  // message hook its turns.
  std::size_t Run(unsigned threads, const HookAside& hook) {
    // A thread costs about what a few thousand rows do to start: each
    // takes at least kRowsPerThread.
    const std::size_t most = std::max<std::size_t>(1, values_.size() / kRowsPerThread);
    threads = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), most));
    std::vector<std::thread> others;
    std::vector<std::exception_ptr> errors(threads);
    for (unsigned t = 1; t < threads; ++t) {
      others.emplace_back([this, &errors, t] {
        try {
          Work(nullptr);
        } catch (...) {
          errors[t] = std::current_exception();
          next_.store(blocks_);  // the others stop too
        }
      });
    }
    try {
      Work(&hook);
    } catch (...) {
      errors[0] = std::current_exception();
      next_.store(blocks_);
    }
    for (std::thread& t : others) t.join();
    for (const std::exception_ptr& e : errors) {
      if (e) std::rethrow_exception(e);
    }
    return failed_.load();
  }

 private:
  void Work(const HookAside* hook) {
    std::vector<double> frame(lanes_ ? std::size_t{data_.lean->frame} * kBlockRows : 0);
    std::vector<double> row(columns_.size());
    std::size_t failed = 0;
    std::size_t since_turn = 0;
    // Blocks are taken kBlocksTaken at a time: one shared counter for every
    // block would cost the threads more than a short formula's block does.
    for (std::size_t first = next_.fetch_add(kBlocksTaken); first < blocks_;
         first = next_.fetch_add(kBlocksTaken)) {
      for (std::size_t b = first; b < std::min(blocks_, first + kBlocksTaken); ++b) {
        if (hook != nullptr && since_turn >= kHookRows) {
          hook->Turn();
          since_turn = 0;
        }
        const std::size_t begin = b * kBlockRows;
        const std::size_t end = std::min(values_.size(), begin + kBlockRows);
        failed += Block(begin, end, frame.data(), row);
        since_turn += end - begin;
      }
    }
    failed_ += failed;
  }

  // The rows [begin, end), at most kBlockRows; how many failed.
  std::size_t Block(std::size_t begin, std::size_t end, double* frame, std::vector<double>& row) {
    std::array<double, kBlockRows> lane_values;
    std::array<std::uint64_t, kBlockRows> declined{};
    // With the cancel flag seen, each row is the scalar path's, which reads it.
    const std::atomic<bool>* cancel = data_.options.cancel;
    const bool lanes = lanes_ && !(cancel != nullptr && cancel->load(std::memory_order_relaxed));
    if (lanes) {
      const std::size_t n = end - begin;
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        double* const slot = frame + i * kBlockRows;
        if (const double* given = ColumnAccess::Contiguous(c, begin); given && n == kBlockRows) {
          StoreBlock(given, slot, declined.data(), portable_);
          continue;
        }
        const bool real = ColumnAccess::IsReal(c);
        for (std::size_t lane = 0; lane < kBlockRows; ++lane) {
          const std::size_t r = begin + lane;
          double v = 1;  // a row past the end computes on ones, unread
          if (r < end) {
            v = ColumnAccess::At(c, r);
            if (!real) v = StoreRealDoubleOrNaN(v);
            // A refused name, or a double the store raises for: the scalar path.
            if (v != v || !ColumnAccess::Known(c, r)) {
              declined[lane] = 1;
              v = 1;
            }
          }
          slot[lane] = v;
        }
      }
      RunLeanBlock(*data_.lean, frame, lane_values.data(), declined.data(), portable_);
    }
    const std::size_t n = end - begin;
    if (lanes) {
      for (std::size_t lane = 0; lane < n; ++lane) {
        if constexpr (std::is_same_v<Out, Real>) {
          values_[begin + lane] = FromRealDouble(lane_values[lane]);
        } else {
          values_[begin + lane] = lane_values[lane];
        }
      }
      if (!statuses_.empty()) std::fill_n(&statuses_[begin], n, Status::kOk);
    }
    std::size_t failed = 0;
    for (std::size_t lane = 0; lane < n; ++lane) {
      if (lanes && declined[lane] == 0) continue;
      const std::size_t r = begin + lane;
      const ValueResult v = RowValue(formula_, columns_, r, row);
      if constexpr (std::is_same_v<Out, Real>) {
        values_[r] = v.ToReal();
      } else {
        values_[r] = v.value;
      }
      if (!statuses_.empty()) statuses_[r] = v.status;
      failed += v.Failed();
    }
    return failed;
  }

  const Formula& formula_;
  const FormulaData& data_;
  std::span<const Column> columns_;
  std::span<Out> values_;
  std::span<Status> statuses_;
  bool portable_;
  bool lanes_;
  std::size_t blocks_;
  std::atomic<std::size_t> next_ = 0;
  std::atomic<std::size_t> failed_ = 0;
};

template <typename Out>
std::size_t RunColumns(const Formula& formula, const FormulaData& data,
                       std::span<const Column> columns, std::span<Out> values,
                       std::span<Status> statuses, const ColumnOptions& options) {
  CheckSizes(columns, values.size(), statuses.size());
  if (values.empty()) return 0;
  // Columns beyond the names are not read.
  columns = columns.first(std::min(columns.size(), data.names.size()));
  const unsigned threads =
      options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const HookAside hook;
  return ColumnsRun<Out>(formula, data, columns, values, statuses, options).Run(threads, hook);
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
                             std::span<Status> statuses, const ColumnOptions& options) const {
  return detail::RunColumns(*this, *data_, columns, values, statuses, options);
}

std::size_t Formula::Columns(std::span<const Column> columns, std::span<Real> values,
                             std::span<Status> statuses, const ColumnOptions& options) const {
  return detail::RunColumns(*this, *data_, columns, values, statuses, options);
}

}  // namespace tallix
