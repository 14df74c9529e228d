#ifndef TALLIX_FORMULA_H_
#define TALLIX_FORMULA_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/export.h"
#include "tallix/real.h"

namespace tallix {

namespace detail {
struct FormulaData;
struct ColumnAccess;
}  // namespace detail

// How one calculation ended, in a byte: calculated; stopped by an error
// report, as the number of the first (a TallixError), or without one; or
// left by an exception, as its kind. An exception wins over the reports made before it,
// as it does in TTallix::Calculate.
enum class Status : std::uint8_t {
  kOk = 0,
  kDivideByZero = 1,           // "Divide by Zero"
  kUnbalancedParentheses = 2,  // "Unbalanced parentheses"
  kUnrecognizedVariable = 3,   // "Unrecognized Variable " + name
  kInvalidExpression = 4,      // "Invalid expression" / "Invalid Expression"
  kOverflow = 5,               // "Overflow"
  kMissingOperator = 6,        // "Missing Operator"
  kWorkLimit = 7,              // "Work limit exceeded"
  kCancelled = 8,              // "Calculation cancelled"
  kFailed = 9,                 // stopped without a report, as "5*-" stops
  kEOverflow = 16,             // EOverflow: a number beyond the Real range
  kEDivByZero = 17,            // EDivByZero: a remainder by zero
  kInvalidArgument = 18,       // std::invalid_argument: a separator that cannot be one
  kOtherException = 19,        // anything else a callback threw, or out of memory
};

// Returns the Status of a calculation that gave `result`.
//   Evaluate("1/0")   -> kDivideByZero
//   Evaluate("1e99")  -> kEOverflow
TALLIX_EXPORT Status StatusOf(const Result& result);

// What a value-only calculation gives: the value, as the double that the
// Real is exactly (0 when it failed, as Result::value), and how it ended.
// Held as a double so that it comes back in registers.
struct ValueResult {
  double value = 0;
  Status status = Status::kOk;

  // Whether an error stopped the calculation or an exception left it
  // (Result::failed).
  bool Failed() const { return status != Status::kOk; }
  // The value as its Real, exactly (RealFromDouble).
  TALLIX_EXPORT Real ToReal() const;
};

// The values of one name over the rows of Formula::Columns: a value per
// row (double or Real, contiguous or every `stride` bytes), or one value for
// every row. A double column is read as Formula::Evaluate reads a double (one
// beyond the Real range raises EOverflow when its name is asked). A column
// holds pointers: the data must outlive the call that reads it.
class TALLIX_EXPORT Column {
 public:
  // A value per row.
  Column(std::span<const double> rows);  // NOLINT(google-explicit-constructor)
  Column(std::span<const Real> rows);    // NOLINT(google-explicit-constructor)
  // One value for every row.
  Column(double every_row);  // NOLINT(google-explicit-constructor)
  Column(Real every_row);    // NOLINT(google-explicit-constructor)

  // `rows` values, the first at `first`, each `stride` bytes after the one
  // before (a negative stride runs backwards; the values need not be
  // aligned): a column of a strided array read in place.
  static Column Strided(const double* first, std::size_t rows, std::ptrdiff_t stride);
  static Column Strided(const Real* first, std::size_t rows, std::ptrdiff_t stride);
  // As Strided, each value given as its six stored bytes (Real::Bytes()),
  // byte 0 first, whatever the processor's byte order.
  static Column StoredBytes(const std::uint8_t* first, std::size_t rows, std::ptrdiff_t stride);

  // The column whose name is refused (error 3) in every row r where
  // known[r] is false (0), as a lookup that refuses it: a missing value.
  // `known` has a flag per row (for a column of one value, the column's rows
  // are as many as the flags).
  Column WithKnown(std::span<const bool> known) const;
  Column WithKnown(std::span<const std::uint8_t> known) const;

 private:
  friend struct detail::ColumnAccess;
  enum class Kind : std::uint8_t { kDouble, kReal, kStoredBytes };
  Column() = default;

  const unsigned char* data_ = nullptr;  // nullptr: one value, in `one_`
  std::size_t rows_ = 0;
  std::ptrdiff_t stride_ = 0;
  const unsigned char* known_ = nullptr;  // read as bytes: bools or 0/1 flags
  std::size_t known_rows_ = 0;
  double one_ = 0;  // a Real given as its double, exactly
  Kind kind_ = Kind::kDouble;
};

// How Formula::Columns shares out its rows.
struct ColumnOptions {
  // Threads that calculate the blocks of rows, the calling one among them;
  // 0: as many as the hardware runs at once. The output does not depend on it.
  unsigned threads = 1;
  // Calculates the blocks without the processor's wider vector instructions,
  // as the environment variable TALLIX_PORTABLE=1 does for every call. The
  // output does not depend on it.
  bool portable = false;
};

// Whether Formula::Evaluate writes Result::text and Result::expression: a
// call that gives a value makes no text unless asked.
enum class WithText : bool { kNo, kYes };

// A text compiled once and calculated many times, each time with the same
// result, bit for bit and report for report, as Evaluate(text, variables,
// options) with the same answers for its names.
//
//   const tallix::Formula f("A*2+B");
//   f.Names();                                   -> {"A", "B"}
//   f.Evaluate(std::vector{100.0, 1.0}).value    -> 201
//   f.Evaluate(std::vector{100.0}).reports       -> {{3, "Unrecognized Variable B"}}
//
// Evaluation does not change a Formula: one may be evaluated from many
// threads at once. Copies share the compiled program.
class TALLIX_EXPORT Formula {
 public:
  // Compiles `text` with `options`; the separators left unset are those in
  // force now (CurrentRegionalSettings), so later changes to the regional
  // settings do not change the formula, and Options::cancel stops every
  // evaluation once it is true, as in Evaluate. Never throws but
  // std::bad_alloc: a text that does not compile (see Compiled) is still a
  // Formula, calculated as Evaluate calculates it on every call, and with a
  // separator that cannot be one every evaluation fails as Evaluate does
  // (Result::exception is the std::invalid_argument), as it does for a text
  // that Options::comma_decimal refuses; a text it accepts is translated once
  // here.
  explicit Formula(std::string_view text, const Options& options = {});

  // Returns the names that stand in the text, in order of first appearance,
  // each once: the positions of the values that Evaluate takes. In a text
  // that does not compile, a name is each operand that is no number, as the
  // rewriting reads them: "1E" in "2*1E", "Aé" in "Aé*2" (see NamesComplete).
  const std::vector<std::string>& Names() const;

  // Returns whether Names() holds every name that the calculation can ask
  // for. False only for a text that does not compile and where the
  // rewriting can make a name as it goes: a group's value running into what
  // stands beside it ("A(2)" asks for "A2", "(A)B" for "AB"), an operand
  // after a factorial ("A!2"), a sign after a number's exponent letter that
  // a value can make the exponent's ("1E-A"), or an operator without its
  // right operand ("A-" asks for "A-"). By position such a name has no value: it is
  // refused (error 3); a Variables lookup is asked for it as for any other.
  bool NamesComplete() const;

  // Returns whether the text compiled into a program; false for a text that
  // Evaluate calculates by rewriting it (see the README).
  bool Compiled() const;

  // Calculates with values[i] for Names()[i]; a name without a value is
  // refused (error 3); a double becomes a Real as RealFromDouble makes it (0
  // below 2^-128, unreported), and one beyond the Real range, or a NaN,
  // raises EOverflow when its name is asked, as in Evaluate. Never throws. Result::text and
  // Result::expression are written only with WithText::kYes, and are
  // empty otherwise. With Options::steps the text is rewritten on every
  // call, as Evaluate rewrites it, and Result::steps holds its steps:
  //   Formula("1+2*3", {.steps = true}).Evaluate(Variables{}).steps -> {"1+6", "7"}
  Result Evaluate(std::span<const Real> values, WithText text = WithText::kNo) const;
  Result Evaluate(std::span<const double> values, WithText text = WithText::kNo) const;

  // Calculates asking `variables` for each name as Evaluate does, in the
  // same order and as often. Never throws: what the lookup throws is
  // returned in Result::exception.
  Result Evaluate(const Variables& variables, WithText text = WithText::kNo) const;

  // The former spelling, a bare flag: true is WithText::kYes.
  [[deprecated("pass tallix::WithText")]] Result Evaluate(std::span<const Real> values,
                                                          bool with_text) const {
    return Evaluate(values, with_text ? WithText::kYes : WithText::kNo);
  }
  [[deprecated("pass tallix::WithText")]] Result Evaluate(std::span<const double> values,
                                                          bool with_text) const {
    return Evaluate(values, with_text ? WithText::kYes : WithText::kNo);
  }
  [[deprecated("pass tallix::WithText")]] Result Evaluate(const Variables& variables,
                                                          bool with_text) const {
    return Evaluate(variables, with_text ? WithText::kYes : WithText::kNo);
  }

  // Calculates as Evaluate with the same values, giving only the value and
  // the Status: no text, no reports, no steps, nothing allocated for a
  // compiled text. Its value and Failed() are Evaluate's, bit for bit.
  // Never throws.
  //   Formula("A*2+B").Value(std::vector{100.0, 1.0})  -> {201.0, kOk}
  //   Formula("A/B").Value(std::vector{1.0, 0.0})      -> {0, kDivideByZero}
  ValueResult Value(std::span<const Real> values) const;
  ValueResult Value(std::span<const double> values) const;
  ValueResult Value(const Variables& variables) const;

  // Calculates every row r of `values.size()` rows with row r of columns[i]
  // for Names()[i] (a name without a column is refused, as by position):
  // values[r] and statuses[r] are what Value gives for those values, bit for
  // bit. `statuses` may be empty, for a host that wants the values alone.
  // The rows go in blocks of 64 on up to `options.threads` threads (at
  // least 16,384 rows a thread); the formula's work bound holds for each
  // row, its cancel flag is read before each block (the rows calculated
  // after it is seen are what Value gives with it set: kCancelled), and the
  // calling thread's message hook runs every 1,024 rows, not once a row.
  // Returns how many rows failed. Throws std::invalid_argument when a column
  // of values or flags has not values.size() rows, or `statuses` is neither
  // empty nor as long as `values`; std::bad_alloc.
  //   Formula("A*2+B").Columns(std::array{Column(a), Column(1.0)}, out, statuses)
  std::size_t Columns(std::span<const Column> columns, std::span<double> values,
                      std::span<Status> statuses, const ColumnOptions& options = {}) const;
  std::size_t Columns(std::span<const Column> columns, std::span<Real> values,
                      std::span<Status> statuses, const ColumnOptions& options = {}) const;

 private:
  std::shared_ptr<const detail::FormulaData> data_;
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_FORMULA_H_
