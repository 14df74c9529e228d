// Compiles every input into a Formula and calculates it in each way a host
// can: by position (doubles and Reals), by lookup, value only, as columns,
// and through the C interface (by position, by bytes, as columns), each
// against a fresh Evaluate (or tallix_evaluate) of the text with the same
// answers for the same names; fails on any difference in the outcome. Where
// the formula says its names are complete, every name that a lookup
// accepting all is asked must be one of them.
//
// The first two bytes choose the circumstances, the rest is the text:
//   byte 0, bits 0-3  which values the names get (a table with the edges of
//                     the Real range, NaN and infinity among them); bits 2-3
//                     also the thousands separator
//           bit 4     one value fewer than there are names (the last missing)
//           bit 5     the text and the expression are written too
//           bits 6-7  the work limit: none (0), or the next byte times 1, 16
//                     or 256
//   byte 1, bits 0-1  the columns: doubles, Reals, stored bytes, or the first
//                     name's value for every row
//           bit 2     the last name's value unknown in the second row
//           bit 3     the rows on two threads; bit 4 without wide vectors
//           bit 5     numbers typed with a decimal ',' (comma_decimal)
//           bit 6     results written with ',' as the decimal separator
//           bit 7     a thousands separator that cannot be one (a digit, an
//                     operator, a blank...: bits 0-2 of byte 0 choose)
//   byte 2, bit 0     a cancel flag, not raised; bit 1 raised before
//           bit 2     a message hook, whose turns are counted
//           bit 3     columns of many rows (short compiled texts), in blocks:
//           bits 4-5  a block, several with a tail, 1,100, or one row short
//                     of a block (with bits 2, 6, 7 and threads: 32,845 rows
//                     that two threads share, rarely, being slow)
//           bit 6     the columns' layouts mixed, not contiguous doubles
//           bit 7     names refused in some of the rows
//   byte 0, bit 3     also: the many rows' values as Reals; bit 2 without
//                     statuses; bit 1 threads 0 (the hardware's)
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/formula.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/tallix_c.h"

namespace {

using tallix::Real;
using tallix::Result;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Values a host may give: ordinary ones, the edges of the Real range and
// what lies beyond them.
constexpr double kValues[] = {100,
                              -2.5,
                              0.1,
                              0,
                              7,
                              -1e-5,
                              2,
                              0.5,
                              1.7e38,
                              0x1.fffffffffep126,  // the largest Real
                              3e-39,
                              0x1p-128,                // the smallest Real
                              0x1.fffffffffffffp-129,  // the largest double that gives 0
                              1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              -kInf,
                              33,
                              1099511627777.0};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

[[noreturn]] void Fail(std::string_view text, const char* what, const std::string& detail) {
  std::fprintf(stderr, "text '%.*s': %s\n%s\n", static_cast<int>(text.size()), text.data(), what,
               detail.c_str());
  std::abort();
}

std::string Describe(const Result& r) {
  std::string s = "value " + tallix::FormatNumber(r.value, 18, '.') +
                  (r.failed ? " failed" : " ok") + ", text '" + r.text + "', expression '" +
                  r.expression + "'";
  for (const tallix::Report& report : r.reports) {
    s += "\n  report " + std::to_string(report.number) + " " + report.text;
  }
  if (r.exception) s += "\n  exception " + r.exception->class_name + ": " + r.exception->message;
  return s;
}

bool Same(const Result& a, const Result& b, bool with_text) {
  const bool same_exception =
      a.exception.has_value() == b.exception.has_value() &&
      (!a.exception || (a.exception->class_name == b.exception->class_name &&
                        a.exception->message == b.exception->message));
  return a.value == b.value && a.failed == b.failed && a.reports == b.reports &&
         a.steps == b.steps && same_exception &&
         (!with_text || (a.text == b.text && a.expression == b.expression));
}

void Expect(std::string_view text, const char* way, const Result& got, const Result& expected,
            bool with_text) {
  if (Same(got, expected, with_text)) return;
  Fail(text, way, "got:      " + Describe(got) + "\nexpected: " + Describe(expected));
}

// The position of `name` among `names`, or nullopt.
std::optional<std::size_t> PositionOf(const std::vector<std::string>& names,
                                      std::string_view name) {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names.begin());
}

// A lookup giving values[i] for names[i], refusing every other name: what
// the values by position stand for.
template <typename T>
tallix::Variables ByName(const std::vector<std::string>& names, std::span<const T> values) {
  return tallix::Variables([&names, values](std::string_view name) -> std::optional<T> {
    const std::optional<std::size_t> i = PositionOf(names, name);
    if (!i || *i >= values.size()) return std::nullopt;
    return values[*i];
  });
}

// The Real that a double gives where it gives one; the largest Real for the
// rest, so that the Real values are of the same variety.
Real RealOrLargest(double d) {
  try {
    return tallix::RealFromDouble(d);
  } catch (const tallix::EOverflow&) {
    return tallix::RealFromDouble(0x1.fffffffffep126);
  }
}

// ---- Two rows of values, as columns ----

// The values of the names over two rows, and how the columns hold them.
struct Rows {
  enum class Kind { kDoubles, kReals, kStoredBytes, kFirstEveryRow };
  Kind kind = Kind::kDoubles;
  bool last_unknown_in_second = false;
  std::vector<double> doubles[2];
  std::vector<Real> reals[2];

  std::size_t Names() const { return doubles[0].size(); }
  bool Known(std::size_t i, std::size_t r) const {
    return !(last_unknown_in_second && r == 1 && i + 1 == Names());
  }
  bool RealValued() const { return kind == Kind::kReals || kind == Kind::kStoredBytes; }
  // Row r of name i as the column holds it: the first row's value for the
  // first name when it is one value for every row.
  std::size_t RowOf(std::size_t i, std::size_t r) const {
    return kind == Kind::kFirstEveryRow && i == 0 ? 0 : r;
  }
};

// What a fresh Evaluate gives for row r: the names' values by name, the
// unknown one refused.
Result RowByEvaluate(std::string_view text, const std::vector<std::string>& names, const Rows& rows,
                     std::size_t r, const tallix::Options& options) {
  const tallix::Variables lookup([&](std::string_view name) -> std::optional<Real> {
    const std::optional<std::size_t> i = PositionOf(names, name);
    if (!i || *i >= rows.Names() || !rows.Known(*i, r)) return std::nullopt;
    const std::size_t row = rows.RowOf(*i, r);
    return rows.RealValued() ? rows.reals[row][*i] : tallix::RealFromDouble(rows.doubles[row][*i]);
  });
  return tallix::Evaluate(text, lookup, options);
}

void CheckColumns(std::string_view text, const tallix::Formula& f,
                  const std::vector<std::string>& names, const Rows& rows,
                  const tallix::Options& options, const tallix::ColumnOptions& column_options,
                  std::array<double, 2>& values, std::array<tallix::Status, 2>& statuses) {
  const std::size_t n = rows.Names();
  std::vector<double> doubles(2 * n);
  std::vector<Real> reals(2 * n);
  std::vector<std::uint8_t> bytes(2 * n * Real::kSize);
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t i = 0; i < n; ++i) {
      doubles[i * 2 + r] = rows.doubles[r][i];
      reals[i * 2 + r] = rows.reals[r][i];
      const auto stored = rows.reals[r][i].Bytes();
      std::copy(stored.begin(), stored.end(), bytes.begin() + (i * 2 + r) * Real::kSize);
    }
  }
  const bool known_flags[] = {true, false};
  std::vector<tallix::Column> columns;
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<tallix::Column> column;
    if (rows.kind == Rows::Kind::kFirstEveryRow && i == 0) {
      column = tallix::Column(rows.doubles[0][0]);
    } else if (rows.kind == Rows::Kind::kReals) {
      column = tallix::Column(std::span<const Real>(&reals[i * 2], 2));
    } else if (rows.kind == Rows::Kind::kStoredBytes) {
      // Backwards: the second row first in memory.
      column = tallix::Column::StoredBytes(&bytes[(i * 2 + 1) * Real::kSize], 2,
                                           -static_cast<std::ptrdiff_t>(Real::kSize));
    } else {
      column = tallix::Column(std::span<const double>(&doubles[i * 2], 2));
    }
    if (!rows.Known(i, 1)) column = column->WithKnown(std::span<const bool>(known_flags));
    columns.push_back(*column);
  }
  // Stored bytes backwards: the rows lie in memory second then first.
  if (rows.kind == Rows::Kind::kStoredBytes) {
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* first = &bytes[(i * 2) * Real::kSize];
      std::swap_ranges(first, first + Real::kSize, first + Real::kSize);
    }
  }
  const std::size_t failed = f.Columns(columns, values, statuses, column_options);
  std::size_t expected_failed = 0;
  for (std::size_t r = 0; r < 2; ++r) {
    const Result expected = RowByEvaluate(text, names, rows, r, options);
    const tallix::Status status = tallix::StatusOf(expected);
    expected_failed += status != tallix::Status::kOk;
    const double value = expected.value.ToDouble();
    if (std::memcmp(&value, &values[r], sizeof value) != 0 || status != statuses[r]) {
      Fail(text, "Columns",
           "row " + std::to_string(r) + ": status " +
               std::to_string(static_cast<int>(statuses[r])) + ", value " +
               std::to_string(values[r]) + "\nexpected: " + Describe(expected));
    }
  }
  if (failed != expected_failed) Fail(text, "Columns", "the count of failed rows");
}

// ---- The C interface ----

struct CValues {
  const std::vector<std::string>* names;
  std::span<const double> doubles;
  std::span<const tallix_real> reals;  // empty: answer with the doubles
};

int CLookup(void* user, const char* name, size_t length, tallix_real* real, double* number) {
  const auto* values = static_cast<const CValues*>(user);
  const std::optional<std::size_t> i = PositionOf(*values->names, std::string_view(name, length));
  if (!values->reals.empty()) {
    if (!i || *i >= values->reals.size()) return TALLIX_REFUSE;
    *real = values->reals[*i];
    return TALLIX_ANSWER_REAL;
  }
  if (!i || *i >= values->doubles.size()) return TALLIX_REFUSE;
  *number = values->doubles[*i];
  return TALLIX_ANSWER_DOUBLE;
}

std::string DescribeC(const tallix_result* r) {
  std::size_t length = 0;
  const char* message = tallix_result_message(r, &length);
  double value = tallix_result_value(r);
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string s = "status " + std::to_string(tallix_result_status(r)) + " value bits " +
                  std::to_string(bits) + " message '" + std::string(message, length) + "'";
  const char* text = tallix_result_text(r, &length);
  s += " text '" + std::string(text, length) + "'";
  for (std::size_t k = 0; k < tallix_result_report_count(r); ++k) {
    const char* report = tallix_result_report_text(r, k, &length);
    s += "\n  report " + std::to_string(tallix_result_report_number(r, k)) + " " +
         std::string(report, length);
  }
  return s;
}

void ExpectC(std::string_view text, const char* way, tallix_result* got, tallix_result* expected) {
  const std::string a = DescribeC(got);
  const std::string b = DescribeC(expected);
  tallix_result_free(got);
  tallix_result_free(expected);
  if (a != b) Fail(text, way, "got:      " + a + "\nexpected: " + b);
}

tallix_real ToC(Real r) {
  tallix_real c;
  const auto bytes = r.Bytes();
  std::memcpy(c.bytes, bytes.data(), bytes.size());
  return c;
}

void CheckC(std::string_view text, const tallix::Options& options,
            const std::vector<std::string>& names, std::span<const double> doubles,
            std::span<const Real> reals, const Rows& rows,
            const tallix::ColumnOptions& column_options, const std::array<double, 2>& values,
            const std::array<tallix::Status, 2>& statuses) {
  tallix_options c_options{};
  c_options.max_work = options.max_work;
  c_options.thousands_separator = *options.thousands_separator;
  c_options.decimal_separator = *options.decimal_separator;
  tallix_formula* formula = tallix_compile(text.data(), text.size(), &c_options);
  if (formula == nullptr) Fail(text, "tallix_compile", "NULL");
  if (tallix_formula_name_count(formula) != names.size()) Fail(text, "C names", "count");

  CValues by_double{&names, doubles, {}};
  ExpectC(text, "tallix_formula_evaluate",
          tallix_formula_evaluate(formula, doubles.data(), doubles.size()),
          tallix_evaluate(text.data(), text.size(), CLookup, &by_double, &c_options));
  std::vector<tallix_real> c_reals;
  for (const Real r : reals) c_reals.push_back(ToC(r));
  CValues by_real{&names, {}, c_reals};
  ExpectC(text, "tallix_formula_evaluate_real",
          tallix_formula_evaluate_real(formula, c_reals.data(), c_reals.size()),
          tallix_evaluate(text.data(), text.size(), CLookup, &by_real, &c_options));

  // The same two rows as columns give what the C++ columns gave.
  const std::size_t n = rows.Names();
  std::vector<double> c_doubles(2 * n);
  std::vector<tallix_real> c_row_reals(2 * n);
  std::vector<tallix_column> columns(n);
  const unsigned char known[] = {1, 0};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t r = 0; r < 2; ++r) {
      c_doubles[i * 2 + r] = rows.doubles[r][i];
      c_row_reals[i * 2 + r] = ToC(rows.reals[r][i]);
    }
    columns[i] = tallix_column{};
    if (rows.kind == Rows::Kind::kFirstEveryRow && i == 0) {
      columns[i].every_row = rows.doubles[0][0];
    } else if (rows.RealValued()) {
      columns[i].reals = &c_row_reals[i * 2];
    } else {
      columns[i].doubles = &c_doubles[i * 2];
    }
    if (!rows.Known(i, 1)) columns[i].known = known;
  }
  tallix_columns_options c_column_options{};
  c_column_options.threads = column_options.threads;
  c_column_options.portable = column_options.portable ? 1 : 0;
  double c_values[2];
  unsigned char c_statuses[2];
  if (tallix_formula_columns(formula, columns.data(), columns.size(), 2, c_values, c_statuses,
                             &c_column_options) != TALLIX_OK) {
    Fail(text, "tallix_formula_columns", "not TALLIX_OK");
  }
  for (std::size_t r = 0; r < 2; ++r) {
    if (std::memcmp(&c_values[r], &values[r], sizeof values[r]) != 0 ||
        c_statuses[r] != static_cast<unsigned char>(statuses[r])) {
      Fail(text, "tallix_formula_columns",
           "row " + std::to_string(r) + ": status " + std::to_string(c_statuses[r]) +
               " against the C++ " + std::to_string(static_cast<int>(statuses[r])));
    }
  }
  tallix_formula_free(formula);
}

// Where the names are complete, a lookup that accepts every name is asked
// for none beyond them.
void CheckNamesComplete(std::string_view text, const tallix::Formula& f,
                        const tallix::Options& options, double value) {
  if (!f.NamesComplete()) return;
  std::vector<std::string> asked;
  const tallix::Variables accept_all([&asked, value](std::string_view name) {
    asked.emplace_back(name);
    return std::optional<double>(value);
  });
  tallix::Evaluate(text, accept_all, options);
  for (const std::string& name : asked) {
    if (!PositionOf(f.Names(), name)) Fail(text, "NamesComplete", "asks for '" + name + "'");
  }
}

void ExpectValue(std::string_view text, const char* way, const tallix::ValueResult& got,
                 const Result& expected) {
  const double value = expected.value.ToDouble();
  if (std::memcmp(&got.value, &value, sizeof value) == 0 &&
      got.status == tallix::StatusOf(expected)) {
    return;
  }
  Fail(text, way,
       "status " + std::to_string(static_cast<int>(got.status)) +
           "\nexpected: " + Describe(expected));
}

constexpr char kThousands[] = {',', '.', '\'', ' '};
constexpr char kNoSeparators[] = {'5', '+', '(', 'E', '\t', '\xe9', '$', 'e'};

// A table of the names and values, as a host that has one gives it.
template <typename T>
tallix::Variables Table(const std::vector<std::string>& names, std::span<const T> values) {
  std::map<std::string, T> table;
  for (std::size_t i = 0; i < values.size(); ++i) table.emplace(names[i], values[i]);
  return tallix::Variables(std::move(table));
}

}  // namespace

namespace {

// The values of the many rows: the table's, and sums that fall on a tie
// or near one, which the lanes decide or leave to the scalar path.
constexpr double kRowValues[] = {0x1p-40,        1 + 0x1p-39, 3 * 0x1p-41, 1.5,
                                 -(1 + 0x1p-38), 0x1.8p-40,   1e-3,        4096.25};
constexpr std::size_t kRowValueCount = kValueCount + sizeof kRowValues / sizeof kRowValues[0];

// Values the lanes finish for most formulas: for the rows that threads
// share, so that few of them take the slower scalar path.
constexpr double kOrdinaryValues[] = {100, -2.5, 0.1,     0,           7,           -1e-5, 2,
                                      0.5, 33,   0x1p-40, 1 + 0x1p-39, 3 * 0x1p-41, 1.5};
constexpr std::size_t kOrdinaryCount = sizeof kOrdinaryValues / sizeof kOrdinaryValues[0];

double RowValueAt(std::size_t k, bool ordinary) {
  if (ordinary) return kOrdinaryValues[k % kOrdinaryCount];
  k %= kRowValueCount;
  return k < kValueCount ? kValues[k] : kRowValues[k - kValueCount];
}

// How a name's column holds the many rows.
enum class Layout {
  kDoubles,
  kStrided,
  kBackwards,
  kReals,
  kRealsStrided,
  kStoredBytes,
  kEveryRow
};
constexpr std::size_t kLayouts = 7;

// Refused names repeat every kRefusedPeriod rows, the values every
// kRowValueCount: rows kRowPeriod apart have the same values and the same
// fresh Evaluate's outcome.
constexpr std::size_t kRefusedPeriod = 13;
constexpr std::size_t kRowPeriod =
    std::lcm(std::lcm(kRowValueCount, kOrdinaryCount), kRefusedPeriod);

}  // namespace

// Many rows as columns, in blocks and on threads, each row as a fresh
// Evaluate gives it for its values. `more` chooses (bits 4-5) the rows: a
// block, several with a tail, more than the hook's 1,024, and below a block
// or (bits 6-7 and 2 too, with threads, rarely) enough for threads to share
// the blocks; bit 6 the
// columns' layouts mixed (strides, backwards, Reals, stored bytes, one value
// for every row), else contiguous doubles; bit 7 names refused in some rows.
void CheckManyRows(std::string_view text, const tallix::Formula& f, std::size_t count,
                   unsigned control, unsigned more, const tallix::Options& options,
                   tallix::ColumnOptions column_options) {
  constexpr std::size_t kShapes[] = {64, 3 * 64 + 17, 1100, 63};
  std::size_t rows = kShapes[(more >> 4) & 3];
  // Rarely: a run of these costs what a few hundred short ones do.
  const bool threaded = (more & 0xf4) == 0xf4 && column_options.threads > 1;
  // A whole-number power runs its products in every lane: a large one only
  // over a few blocks, for the speed of the fuzzing.
  if (text.find('^') != std::string_view::npos) rows = std::min<std::size_t>(rows, 3 * 64 + 17);
  if (threaded && text.find('^') == std::string_view::npos) {
    rows = 2 * 16384 + 77;  // a thread needs 16,384 rows of its own
    column_options.threads = 3;
  }
  const bool mixed = (more & 0x40) != 0;
  const bool refused = (more & 0x80) != 0;
  const bool real_out = (control & 8) != 0;
  std::vector<Layout> layouts(count);
  std::vector<std::vector<double>> given(count, std::vector<double>(rows));
  std::vector<std::vector<std::uint8_t>> known(count);
  for (std::size_t i = 0; i < count; ++i) {
    layouts[i] = mixed ? static_cast<Layout>((control + i) % kLayouts) : Layout::kDoubles;
    for (std::size_t r = 0; r < rows; ++r) {
      given[i][r] = RowValueAt(
          control + 7 * i + (layouts[i] == Layout::kEveryRow ? 0 : r * (i + 1)), threaded);
    }
    if (refused && i % 2 == count % 2) {
      known[i].resize(rows);
      for (std::size_t r = 0; r < rows; ++r) known[i][r] = (r + 3 * i) % kRefusedPeriod != 5;
    }
  }
  // Storage as each layout reads it.
  std::vector<std::vector<double>> spread(count);
  std::vector<std::vector<Real>> reals(count);
  std::vector<std::vector<std::uint8_t>> bytes(count);
  std::vector<tallix::Column> columns;
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<tallix::Column> c;
    switch (layouts[i]) {
      case Layout::kDoubles:
        c = tallix::Column(std::span<const double>(given[i]));
        break;
      case Layout::kStrided:
        spread[i].assign(2 * rows, -1.0);
        for (std::size_t r = 0; r < rows; ++r) spread[i][2 * r] = given[i][r];
        c = tallix::Column::Strided(spread[i].data(), rows, 2 * sizeof(double));
        break;
      case Layout::kBackwards:
        spread[i].assign(given[i].rbegin(), given[i].rend());
        c = tallix::Column::Strided(&spread[i][rows - 1], rows,
                                    -static_cast<std::ptrdiff_t>(sizeof(double)));
        break;
      case Layout::kReals:
      case Layout::kRealsStrided: {
        const std::size_t step = layouts[i] == Layout::kReals ? 1 : 3;
        reals[i].resize(step * rows);
        for (std::size_t r = 0; r < rows; ++r) reals[i][step * r] = RealOrLargest(given[i][r]);
        c = step == 1 ? tallix::Column(std::span<const Real>(reals[i]))
                      : tallix::Column::Strided(reals[i].data(), rows,
                                                static_cast<std::ptrdiff_t>(step * sizeof(Real)));
        break;
      }
      case Layout::kStoredBytes:
        // Seven bytes apart: unaligned.
        bytes[i].resize(7 * rows);
        for (std::size_t r = 0; r < rows; ++r) {
          const auto stored = RealOrLargest(given[i][r]).Bytes();
          std::copy(stored.begin(), stored.end(), bytes[i].begin() + 7 * r);
        }
        c = tallix::Column::StoredBytes(bytes[i].data(), rows, 7);
        break;
      case Layout::kEveryRow:
        c = tallix::Column(given[i][0]);
        break;
    }
    if (!known[i].empty()) c = c->WithKnown(std::span<const std::uint8_t>(known[i]));
    columns.push_back(*c);
  }
  std::vector<double> values(rows);
  std::vector<Real> real_values(real_out ? rows : 0);
  std::vector<tallix::Status> statuses(rows);
  // Without statuses (byte 0, bit 2), only the values and the count are
  // given; threads 0 asks for the hardware's (bit 1).
  const bool with_statuses = (control & 4) == 0;
  if ((control & 2) != 0 && column_options.threads == 1) column_options.threads = 0;
  const std::span<tallix::Status> asked =
      with_statuses ? std::span<tallix::Status>(statuses) : std::span<tallix::Status>();
  const std::size_t failed = real_out ? f.Columns(columns, real_values, asked, column_options)
                                      : f.Columns(columns, values, asked, column_options);

  const std::vector<std::string>& names = f.Names();
  const auto is_real = [&](std::size_t i) {
    return layouts[i] == Layout::kReals || layouts[i] == Layout::kRealsStrided ||
           layouts[i] == Layout::kStoredBytes;
  };
  std::vector<std::optional<Result>> outcomes(kRowPeriod);
  std::size_t expected_failed = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    std::optional<Result>& outcome = outcomes[r % kRowPeriod];
    if (!outcome) {
      const tallix::Variables lookup([&](std::string_view name) -> std::optional<Real> {
        const std::optional<std::size_t> i = PositionOf(names, name);
        if (!i || *i >= count || (!known[*i].empty() && known[*i][r] == 0)) return std::nullopt;
        return is_real(*i) ? RealOrLargest(given[*i][r]) : tallix::RealFromDouble(given[*i][r]);
      });
      outcome = tallix::Evaluate(text, lookup, options);
    }
    const Result& expected = *outcome;
    const tallix::Status status = tallix::StatusOf(expected);
    expected_failed += status != tallix::Status::kOk;
    const bool same_value = real_out ? real_values[r] == expected.value : [&] {
      const double value = expected.value.ToDouble();
      return std::memcmp(&value, &values[r], sizeof value) == 0;
    }();
    if (!same_value || (with_statuses && statuses[r] != status)) {
      Fail(text, "Columns of many rows",
           "row " + std::to_string(r) + " of " + std::to_string(rows) + ": status " +
               std::to_string(static_cast<int>(statuses[r])) + ", value " +
               tallix::FormatNumber(real_out ? real_values[r] : tallix::RealFromDouble(values[r]),
                                    18, '.') +
               "\nexpected: " + Describe(expected));
    }
  }
  if (failed != expected_failed) Fail(text, "Columns of many rows", "the count of failed rows");

  // No rows: nothing read, nothing failed; a column or statuses of other
  // rows than the output's: refused.
  std::vector<tallix::Column> empty(count, tallix::Column(std::span<const double>()));
  if (f.Columns(empty, std::span<double>(), {}) != 0) Fail(text, "Columns of no rows", "failed");
  if (count != 0) {
    std::vector<tallix::Column> short_one = columns;
    short_one.back() = tallix::Column(std::span<const double>(given.back()).first(rows - 1));
    bool refused_size = false;
    try {
      f.Columns(short_one, values, statuses);
    } catch (const std::invalid_argument&) {
      refused_size = true;
    }
    if (!refused_size) Fail(text, "Columns", "a column of fewer rows taken");
  }
  bool refused_statuses = false;
  try {
    f.Columns(columns, values, std::span<tallix::Status>(statuses).first(rows - 1));
  } catch (const std::invalid_argument&) {
    refused_statuses = true;
  }
  if (!refused_statuses) Fail(text, "Columns", "statuses of fewer rows taken");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned control = data[0];
  const unsigned extras = data[1];
  const unsigned more = data[2];
  std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  std::atomic<bool> cancel = (more & 2) != 0;
  int turns = 0;
  if ((more & 4) != 0) tallix::SetProcessMessagesHook([&turns] { ++turns; });
  struct HookReset {
    ~HookReset() { tallix::SetProcessMessagesHook(nullptr); }
  } hook_reset;
  tallix::Options options{.decimal_separator = (extras & 0x40) != 0 ? ',' : '.',
                          .thousands_separator = (extras & 0x80) != 0
                                                     ? kNoSeparators[control & 7]
                                                     : kThousands[(control >> 2) & 3],
                          .comma_decimal = (extras & 0x20) != 0};
  // The translation of a decimal ',' sets the thousands separator itself.
  if (options.comma_decimal) options.thousands_separator = std::nullopt;
  if ((more & 3) != 0) options.cancel = &cancel;
  const unsigned limit_scale = control >> 6;
  if (limit_scale != 0 && !text.empty()) {
    options.max_work = std::uint64_t{static_cast<unsigned char>(text[0])}
                       << (4 * (limit_scale - 1));
    text.remove_prefix(1);
  }
  const bool with_text = (control & 0x20) != 0;
  const tallix::WithText text_asked = with_text ? tallix::WithText::kYes : tallix::WithText::kNo;
  const tallix::ColumnOptions column_options{.threads = (extras & 8) != 0 ? 2u : 1u,
                                             .portable = (extras & 0x10) != 0};

  const tallix::Formula f(text, options);
  const std::vector<std::string>& names = f.Names();
  std::size_t count = names.size();
  if ((control & 0x10) != 0 && count != 0) --count;
  Rows rows;
  rows.kind = static_cast<Rows::Kind>(extras & 3);
  rows.last_unknown_in_second = (extras & 4) != 0;
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t i = 0; i < count; ++i) {
      const double d = kValues[(control + (r == 0 ? 5 * i : 3 * i + 1)) % kValueCount];
      rows.doubles[r].push_back(d);
      rows.reals[r].push_back(RealOrLargest(d));
    }
  }
  const std::span<const double> by_double(rows.doubles[0]);
  const std::span<const Real> by_real(rows.reals[0]);

  const Result expected = tallix::Evaluate(text, Table(names, by_double), options);
  const int evaluate_turns = std::exchange(turns, 0);
  Expect(text, "by position (doubles)", f.Evaluate(by_double, text_asked), expected, with_text);
  if (std::exchange(turns, 0) != evaluate_turns) Fail(text, "the hook's turns", Describe(expected));
  ExpectValue(text, "Value (doubles)", f.Value(by_double), expected);
  const Result expected_real = tallix::Evaluate(text, Table(names, by_real), options);
  Expect(text, "by position (Reals)", f.Evaluate(by_real, text_asked), expected_real, with_text);
  ExpectValue(text, "Value (Reals)", f.Value(by_real), expected_real);
  const tallix::Variables lookup = ByName(names, by_double);
  Expect(text, "by lookup", f.Evaluate(lookup, text_asked), expected, with_text);
  ExpectValue(text, "Value (lookup)", f.Value(lookup), expected);
  // A lookup that throws for a name without a value: what it throws is
  // returned, as Evaluate returns it.
  const tallix::Variables throwing([&](std::string_view name) -> std::optional<double> {
    const std::optional<std::size_t> i = PositionOf(names, name);
    if (!i) return std::nullopt;
    if (*i >= count) throw std::runtime_error("no value");
    return rows.doubles[0][*i];
  });
  Expect(text, "by a lookup that throws", f.Evaluate(throwing, text_asked),
         tallix::Evaluate(text, throwing, options), with_text);
  // The steps kept change nothing else, without a work bound.
  if ((control & 3) == 3 && options.max_work == 0) {
    tallix::Options with_steps = options;
    with_steps.steps = true;
    Result stepped = tallix::Evaluate(text, Table(names, by_double), with_steps);
    // A Formula with steps gives them as Evaluate does.
    Expect(text, "Formula with steps",
           tallix::Formula(text, with_steps).Evaluate(by_double, tallix::WithText::kYes), stepped,
           true);
    stepped.steps.clear();
    Expect(text, "Evaluate with steps", stepped, expected, true);
  }

  std::array<double, 2> values{};
  std::array<tallix::Status, 2> statuses{};
  CheckColumns(text, f, names, rows, options, column_options, values, statuses);
  // The C interface has no comma_decimal and no cancel flag.
  if (!options.comma_decimal && options.cancel == nullptr) {
    CheckC(text, options, names, by_double, by_real, rows, column_options, values, statuses);
  }
  CheckNamesComplete(text, f, options, count != 0 ? rows.doubles[0][0] : 1.0);
  if ((more & 8) != 0 && f.Compiled() && text.size() < 64) {
    CheckManyRows(text, f, count, control, more, options, column_options);
  }
  return 0;
}
