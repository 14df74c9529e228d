// Compiles every input into a Formula and calculates it in each way a host
// can: by position (doubles and Reals), by lookup, value only, as columns,
// and through the C interface (by position, by bytes, as columns), each
// against a fresh Evaluate (or tallix_evaluate) of the text with the same
// answers for the same names; fails on any difference in the outcome. Where
// the formula says its names are complete, every name that a lookup
// accepting all is asked must be one of them.
//
// The first byte chooses the circumstances, the rest is the text:
//   bits 0-3  which values the names get (a table with the edges of the
//             Real range, NaN and infinity among them)
//   bit 4     one value fewer than there are names (the last one missing)
//   bit 5     the text and the expression are written too
//   bits 6-7  the work limit: none (0), or the next byte times 1, 16 or 256
// Bits 2-3 also choose the thousands separator.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/exceptions.h"
#include "tallix/formula.h"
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
  return a.value == b.value && a.failed == b.failed && a.reports == b.reports && same_exception &&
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

void CheckC(std::string_view text, const tallix::Options& options,
            const std::vector<std::string>& names, std::span<const double> doubles,
            std::span<const Real> reals, std::span<const double> second_row) {
  tallix_options c_options{};
  c_options.max_work = options.max_work;
  c_options.thousands_separator = *options.thousands_separator;
  c_options.decimal_separator = '.';
  tallix_formula* formula = tallix_compile(text.data(), text.size(), &c_options);
  if (formula == nullptr) Fail(text, "tallix_compile", "NULL");
  if (tallix_formula_name_count(formula) != names.size()) Fail(text, "C names", "count");

  CValues by_double{&names, doubles, {}};
  ExpectC(text, "tallix_formula_evaluate",
          tallix_formula_evaluate(formula, doubles.data(), doubles.size()),
          tallix_evaluate(text.data(), text.size(), CLookup, &by_double, &c_options));

  std::vector<tallix_real> c_reals(reals.size());
  for (std::size_t i = 0; i < reals.size(); ++i) {
    const auto bytes = reals[i].Bytes();
    std::memcpy(c_reals[i].bytes, bytes.data(), bytes.size());
  }
  CValues by_real{&names, {}, c_reals};
  ExpectC(text, "tallix_formula_evaluate_real",
          tallix_formula_evaluate_real(formula, c_reals.data(), c_reals.size()),
          tallix_evaluate(text.data(), text.size(), CLookup, &by_real, &c_options));

  // Two rows as columns, each as tallix_formula_evaluate gives it.
  const std::span<const double> rows[] = {doubles, second_row};
  std::vector<double> column_values(2 * doubles.size());
  std::vector<tallix_column> columns(doubles.size());
  for (std::size_t i = 0; i < doubles.size(); ++i) {
    column_values[i] = doubles[i];
    column_values[doubles.size() + i] = second_row[i];
    columns[i] = tallix_column{};
    columns[i].doubles = &column_values[i];
    columns[i].stride = static_cast<std::ptrdiff_t>(doubles.size() * sizeof(double));
  }
  double values[2];
  unsigned char statuses[2];
  if (tallix_formula_columns(formula, columns.data(), columns.size(), 2, values, statuses,
                             nullptr) != TALLIX_OK) {
    Fail(text, "tallix_formula_columns", "not TALLIX_OK");
  }
  for (std::size_t r = 0; r < 2; ++r) {
    tallix_result* one = tallix_formula_evaluate(formula, rows[r].data(), rows[r].size());
    const double value = tallix_result_value(one);
    const tallix_status status = tallix_result_status(one);
    const int first_report =
        tallix_result_report_count(one) != 0 ? tallix_result_report_number(one, 0) : 0;
    tallix_result_free(one);
    int expected = 0;
    if (status == TALLIX_FAILED) {
      expected = first_report != 0 ? first_report : TALLIX_ROW_FAILED;
    } else if (status == TALLIX_OVERFLOW) {
      expected = TALLIX_ROW_OVERFLOW;
    } else if (status == TALLIX_DIVISION_BY_ZERO) {
      expected = TALLIX_ROW_DIVISION_BY_ZERO;
    } else if (status != TALLIX_OK) {
      expected = -1;  // not one a formula gives here
    }
    if (std::memcmp(&value, &values[r], sizeof value) != 0 || statuses[r] != expected) {
      Fail(text, "tallix_formula_columns",
           "row " + std::to_string(r) + ": status " + std::to_string(statuses[r]) + " against " +
               std::to_string(expected));
    }
  }
  tallix_formula_free(formula);
}

// ---- C++ ----

// Columns of two rows, each row as Value gives it for that row's values.
void CheckColumns(std::string_view text, const tallix::Formula& f,
                  std::span<const double> first_row, std::span<const double> second_row) {
  std::vector<double> flat(2 * first_row.size());
  std::vector<tallix::Column> columns;
  for (std::size_t i = 0; i < first_row.size(); ++i) {
    flat[i] = first_row[i];
    flat[first_row.size() + i] = second_row[i];
  }
  for (std::size_t i = 0; i < first_row.size(); ++i) {
    columns.push_back(tallix::Column::Strided(
        &flat[i], 2, static_cast<std::ptrdiff_t>(first_row.size() * sizeof(double))));
  }
  std::array<double, 2> values{};
  std::array<tallix::Status, 2> statuses{};
  const std::size_t failed = f.Columns(columns, values, statuses);
  const std::span<const double> rows[] = {first_row, second_row};
  std::size_t expected_failed = 0;
  for (std::size_t r = 0; r < 2; ++r) {
    const tallix::ValueResult one = f.Value(rows[r]);
    expected_failed += one.Failed();
    const double one_value = one.value.ToDouble();
    if (std::memcmp(&one_value, &values[r], sizeof one_value) != 0 || one.status != statuses[r]) {
      Fail(text, "Columns",
           "row " + std::to_string(r) + ": status " +
               std::to_string(static_cast<int>(statuses[r])) + " against " +
               std::to_string(static_cast<int>(one.status)));
    }
  }
  if (failed != expected_failed) Fail(text, "Columns", "the count of failed rows");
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

constexpr char kThousands[] = {',', '.', '\'', ' '};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  tallix::Options options{.decimal_separator = '.',
                          .thousands_separator = kThousands[(control >> 2) & 3]};
  const unsigned limit_scale = control >> 6;
  if (limit_scale != 0 && !text.empty()) {
    options.max_work = std::uint64_t{static_cast<unsigned char>(text[0])}
                       << (4 * (limit_scale - 1));
    text.remove_prefix(1);
  }
  const bool with_text = (control & 0x20) != 0;

  const tallix::Formula f(text, options);
  const std::vector<std::string>& names = f.Names();
  std::size_t count = names.size();
  if ((control & 0x10) != 0 && count != 0) --count;
  std::vector<double> doubles(count);
  std::vector<double> second_row(count);
  std::vector<Real> reals(count);
  for (std::size_t i = 0; i < count; ++i) {
    doubles[i] = kValues[(control + 5 * i) % kValueCount];
    second_row[i] = kValues[(control + 3 * i + 1) % kValueCount];
    reals[i] = RealOrLargest(doubles[i]);
  }
  const std::span<const double> by_double(doubles);
  const std::span<const Real> by_real(reals);

  const Result expected = tallix::Evaluate(text, ByName(names, by_double), options);
  Expect(text, "by position (doubles)", f.Evaluate(by_double, with_text), expected, with_text);
  const tallix::ValueResult value = f.Value(by_double);
  if (value.value != expected.value || value.status != tallix::StatusOf(expected)) {
    Fail(text, "Value", Describe(expected));
  }
  Expect(text, "by position (Reals)", f.Evaluate(by_real, with_text),
         tallix::Evaluate(text, ByName(names, by_real), options), with_text);
  const tallix::Variables lookup = ByName(names, by_double);
  Expect(text, "by lookup", f.Evaluate(lookup, with_text), expected, with_text);

  CheckColumns(text, f, by_double, second_row);
  CheckC(text, options, names, by_double, by_real, second_row);
  CheckNamesComplete(text, f, options, count != 0 ? doubles[0] : 1.0);
  return 0;
}
