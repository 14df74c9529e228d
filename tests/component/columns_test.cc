// Formula::Value and Formula::Columns beyond what the Calculate tables show
// through them: the statuses, the shapes a column takes, the sizes checked,
// and the options.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "component/plain/lean_block.h"
#include "tallix/evaluate.h"
#include "tallix/formula.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"

namespace tallix {
namespace {

// Checks the value-only calls of Formula against Evaluate and against each other. The status cases
// compare Value with the full Evaluate, and the lane texts and the thread test then take Value as
// the reference for the rows that Columns fills in. Those tests run under this fixture, which
// fixes '.' and ',' as the separators around each test body, because the settings outlive a single
// test. Shapes, missing values, sizes, cancelling and the message hook are checked on Columns
// directly, with expected results small enough to work out by hand.
class ColumnsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetRegionalSettings({'.', ','}); }
  void TearDown() override { SetRegionalSettings(saved_); }

 private:
  // Initialized when the fixture object is constructed, which is before SetUp replaces the
  // settings, so it holds what TearDown must put back. GoogleTest builds a new object for each
  // test, so each test saves its own copy.
  RegionalSettings saved_ = CurrentRegionalSettings();
};

// One formula text with the values for its names, given by position, and the status expected. A
// list shorter than the names leaves the rest without a value.
struct StatusCase {
  const char* name;
  std::string text;
  std::vector<double> values;
  Status status;
  Options options = {};
};

// Similar failures end in different statuses. 1e30^2 is 1e60, an operation whose result leaves the
// Real range, and gives kOverflow; 1e300 does not fit a Real even as an input and gives
// kEOverflow. Likewise A/B and A%B with B = 0 give kDivideByZero and kEDivByZero. "5*-" fails with
// no error report to name, hence kFailed. In WorkLimit four names at 2 each and three additions
// make 11, past the bound of 5.
const std::vector<StatusCase> kStatusCases = {
    {"Calculated", "A*2+B", {100, 1}, Status::kOk},
    {"DivideByZero", "A/B", {1, 0}, Status::kDivideByZero},
    {"FirstReportOfTwo", "(1/0)+(B*2)", {1}, Status::kDivideByZero},
    {"MissingValue", "A*2+B", {100}, Status::kUnrecognizedVariable},
    {"OverflowReported", "A^B", {1e30, 2}, Status::kOverflow},
    {"StoppedWithoutReport", "5*-", {}, Status::kFailed},
    {"WorkLimit", "A+A+A+A", {1}, Status::kWorkLimit, {.max_work = 5}},
    {"DoubleBeyondTheRange", "A+1", {1e300}, Status::kEOverflow},
    {"RemainderByZero", "A%B", {7, 0}, Status::kEDivByZero},
    {"InvalidSeparator", "1+2", {}, Status::kInvalidArgument, {.thousands_separator = '5'}},
    {"NotCompiled", "3!+A", {2}, Status::kOk},
};

// ColumnsTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class StatusTest : public ColumnsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, ValueGivesEvaluatesValueAndStatus) {
  const StatusCase& c = GetParam();
  // Constructing the formula does not throw even for the unfinished text or the invalid separator;
  // such faults show up in the status of each call.
  const Formula f(c.text, c.options);
  const Result full = f.Evaluate(c.values);
  const ValueResult v = f.Value(c.values);
  EXPECT_EQ(v.status, c.status);
  // StatusOf reduces the full result to a status, so this ties the expected status to Evaluate as
  // well as to Value.
  EXPECT_EQ(StatusOf(full), c.status);
  EXPECT_EQ(v.ToReal(), full.value);
  EXPECT_EQ(v.value, full.ToDouble());
  EXPECT_EQ(v.Failed(), full.failed);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColumnsTest, ShapesOfAColumn) {
  const Formula f("A*2+B-C");
  // A every other double, B as Reals, C one value for every row.
  const std::vector<double> a_pairs = {1, -1, 2, -1, 3, -1};
  const std::vector<Real> b = {RealFromDouble(10), RealFromDouble(20), RealFromDouble(30)};
  // The stride is in bytes: two doubles, so the -1 entries are stepped over and A is 1, 2, 3. The
  // constant column has no length of its own and fits the three rows of the others.
  const std::array columns = {Column::Strided(a_pairs.data(), 3, 2 * sizeof(double)), Column(b),
                              Column(0.5)};
  std::vector<double> values(3);
  std::vector<Status> statuses(3);
  EXPECT_EQ(f.Columns(columns, values, statuses), 0u);
  // The first row is 1*2+10-0.5 = 11.5. A -1 read by mistake would change a row's value.
  EXPECT_EQ(values, (std::vector<double>{11.5, 23.5, 35.5}));
  // Backwards, and as stored bytes.
  std::vector<std::uint8_t> bytes;
  for (const Real r : b) {
    for (const std::uint8_t x : r.Bytes()) bytes.push_back(x);
  }
  // Starts at the last A, 3, and steps back to 2 and 1, while B keeps its order: 3*2+10-0.5 =
  // 15.5. The size is made a ptrdiff_t first because -2 times an unsigned size_t would be computed
  // as unsigned.
  const std::array reversed = {Column::Strided(&a_pairs[4], 3, -2 * std::ptrdiff_t{sizeof(double)}),
                               Column::StoredBytes(bytes.data(), 3, Real::kSize), Column(0.5)};
  // An empty span for the statuses means that none are wanted; it is not a size mismatch.
  EXPECT_EQ(f.Columns(reversed, values, {}), 0u);
  EXPECT_EQ(values, (std::vector<double>{15.5, 23.5, 31.5}));
}

TEST_F(ColumnsTest, MissingValuesAndColumnsRefuseTheirNames) {
  const Formula f("A*2+B");
  const std::vector<double> a = {1, 2, 3};
  const std::array<bool, 3> known = {true, false, true};
  std::vector<double> values(3);
  std::vector<Status> statuses(3);
  // The flags apply row by row: B is 1 in the rows marked true and refused in the middle one,
  // whatever the constant holds.
  const std::array with_gap = {Column(a), Column(1.0).WithKnown(known)};
  // Columns returns the number of rows that failed. The failed row gets 0, and its neighbours are
  // still calculated: 1*2+1 = 3 and 3*2+1 = 7.
  EXPECT_EQ(f.Columns(with_gap, values, statuses), 1u);
  EXPECT_EQ(values, (std::vector<double>{3, 0, 7}));
  EXPECT_EQ(statuses,
            (std::vector<Status>{Status::kOk, Status::kUnrecognizedVariable, Status::kOk}));
  const std::array only_a = {Column(a)};
  // With no column for B at all, the name is refused in every row, so all three count as failed,
  // and the call does not throw.
  EXPECT_EQ(f.Columns(only_a, values, statuses), 3u);
  EXPECT_EQ(statuses[2], Status::kUnrecognizedVariable);
  // A column beyond the names is not read.
  const std::array extra = {Column(a), Column(1.0), Column(std::vector<double>{})};
  EXPECT_EQ(f.Columns(std::span(extra).first(2), values, statuses), 0u);
}

TEST_F(ColumnsTest, SizesThatDoNotMatchAreRefused) {
  const Formula f("A+1");
  const std::vector<double> a = {1, 2, 3};
  std::vector<double> values(2);
  std::vector<Status> statuses(3);
  const std::array column = {Column(a)};
  // The column sets the row count to 3, and room for two values is refused.
  EXPECT_THROW(f.Columns(column, values, {}), std::invalid_argument);
  values.resize(3);
  EXPECT_NO_THROW(f.Columns(column, values, statuses));
  statuses.resize(2);
  EXPECT_THROW(f.Columns(column, values, statuses), std::invalid_argument);
  const std::array<bool, 2> known = {true, true};
  // The values have the right size again and no statuses are passed, so the two flags for three
  // rows are the only mismatch left.
  const std::array short_flags = {Column(a).WithKnown(known)};
  EXPECT_THROW(f.Columns(short_flags, values, {}), std::invalid_argument);
}

TEST_F(ColumnsTest, RowsAreTheSameOnAnyNumberOfThreadsAndEitherPath) {
  const Formula f("(A+0.5)*3/7-A^2+1/A");
  // Enough rows for three threads of at least 16,384 rows each.
  std::vector<double> a(60000);
  // The values run from -100 up in steps of 0.75 and pass from -0.25 to 0.5 without meeting 0, so
  // 1/A never divides by zero.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i) * 0.75 - 100;
  const std::array column = {Column(a)};
  std::vector<Real> one(a.size());
  std::vector<Status> one_status(a.size());
  // The default options give the reference that the other thread counts and the portable path must
  // reproduce exactly, row for row.
  f.Columns(column, one, one_status);
  for (const ColumnOptions options : {ColumnOptions{.threads = 3}, ColumnOptions{.threads = 0},
                                      ColumnOptions{.portable = true}}) {
    std::vector<Real> values(a.size());
    std::vector<Status> statuses(a.size());
    f.Columns(column, values, statuses, options);
    EXPECT_EQ(values, one);
    EXPECT_EQ(statuses, one_status);
  }
  // The runs above are only compared with each other, so a sample of rows is also checked against
  // Value, which would expose an error common to all of them.
  for (std::size_t i = 0; i < a.size(); i += 97) {
    const ValueResult v = f.Value(std::vector<double>{a[i]});
    EXPECT_EQ(one[i], v.ToReal()) << i;
    EXPECT_EQ(one_status[i], v.status) << i;
  }
}

// Texts whose every operation a block meets in its lanes, and what it hands
// to the scalar path: ties at the 41st bit, roundings the near path cannot
// decide, the ends of the Real range, a zero divisor, powers in a loop and
// not, comparisons and remainders, negated names and groups.
const std::vector<std::string> kLaneTexts = {
    "A+B",       "A-B",      "A*B", "A/B",         "A^3",           "A^-2",
    "A^B",       "-(A+B)*2", "A%B", "(A<B)+(A=B)", "2*-A+B",        "(A+1)/(B-1)",
    "A*A*A*A*A", "A-A",      "B",   "-B",          "(A-B)*(A+B)/7", "1/3+A*0.1",
};

// Values for the two names in turn: ties, near-ties, the range's ends,
// beyond it (as a double), zeros, and a few ordinary numbers.
const std::vector<double> kLaneValues = {1099511627776,
                                         1099511627777,
                                         1099511627779,
                                         1,
                                         -1,
                                         0,
                                         -0.0,
                                         3,
                                         7,
                                         0.1,
                                         2.5,
                                         -0.5,
                                         1e10,
                                         1.7e38,
                                         -1.7e38,
                                         3e-39,
                                         1e-38,
                                         1e300,
                                         12345.678,
                                         4096.5,
                                         2,
                                         1e19,
                                         0.333333333333,
                                         549755813889};

class LaneTest : public ColumnsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LaneTest, EveryRowIsTheValueOnlyCalls) {
  const Formula f(GetParam());
  std::vector<double> a;
  std::vector<double> b;
  // Each value is paired with each, in both orders: 24 * 24 = 576 rows, so an awkward row sits
  // among ordinary ones in the same call.
  for (const double x : kLaneValues) {
    for (const double y : kLaneValues) {
      a.push_back(x);
      b.push_back(y);
    }
  }
  const std::array columns = {Column(a), Column(b)};
  for (const bool portable : {false, true}) {
    std::vector<double> values(a.size());
    std::vector<Status> statuses(a.size());
    f.Columns(columns, values, statuses, {.portable = portable});
    for (std::size_t r = 0; r < a.size(); ++r) {
      const ValueResult v = f.Value(std::vector<double>{a[r], b[r]});
      // Compares bit patterns because == takes 0.0 and -0.0 as equal. ASSERT ends the test at the
      // first differing row instead of reporting hundreds.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(values[r]), std::bit_cast<std::uint64_t>(v.value))
          << GetParam() << " with " << a[r] << ", " << b[r] << (portable ? " (portable)" : "");
      ASSERT_EQ(statuses[r], v.status) << GetParam() << " with " << a[r] << ", " << b[r];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, LaneTest, ::testing::ValuesIn(kLaneTexts));

// The suite runs once more with TALLIX_PORTABLE=1 (the "portable" test
// preset): that run must take the portable kernel whatever the processor.
TEST(ColumnsKernelTest, PortableWhenTheEnvironmentAsks) {
  const char* portable = std::getenv("TALLIX_PORTABLE");
  EXPECT_STREQ(detail::LeanBlockKernel(true), "portable");
  // The null test must come first, as a string_view cannot be built from a null pointer. Without
  // the variable nothing is expected of LeanBlockKernel(false).
  if (portable != nullptr && std::string_view(portable) == "1") {
    EXPECT_STREQ(detail::LeanBlockKernel(false), "portable");
  }
}

TEST_F(ColumnsTest, CancelledRowsAreCancelled) {
  std::atomic<bool> cancel = true;
  // The formula keeps a pointer to the flag, so the flag is declared first and outlives it.
  const Formula f("A*2+1", {.cancel = &cancel});
  const std::vector<double> a(5000, 1.0);
  const std::array column = {Column(a)};
  std::vector<double> values(a.size());
  std::vector<Status> statuses(a.size());
  EXPECT_EQ(f.Columns(column, values, statuses), a.size());
  EXPECT_EQ(statuses.back(), Status::kCancelled);
  // The calls leave the flag as it is; once the caller clears it, the same formula calculates
  // again, 1*2+1 = 3.
  cancel = false;
  EXPECT_EQ(f.Columns(column, values, statuses), 0u);
  EXPECT_EQ(values.back(), 3);
}

TEST_F(ColumnsTest, MessageHookRunsBetweenBlocksNotForEveryRow) {
  int turns = 0;
  SetProcessMessagesHook([&turns] { ++turns; });
  const Formula f("(A+1)*2");
  const std::vector<double> a(100000, 1.0);
  const std::array column = {Column(a)};
  std::vector<double> values(a.size());
  f.Columns(column, values, {});
  // Taken before the Value call below, which adds turns of its own to the same counter.
  const int columns_turns = turns;
  // The hook is the thread's again afterwards.
  f.Value(std::vector<double>{1});
  // The hook holds a reference to the local `turns`, so it must be removed before the test
  // returns.
  SetProcessMessagesHook(nullptr);
  EXPECT_GT(columns_turns, 0);
  // Fewer than 1000 turns for 100,000 rows is under one per hundred rows; a turn for the group in
  // each row would make 100,000.
  EXPECT_LT(columns_turns, 1000);
  EXPECT_GT(turns, columns_turns);
  EXPECT_EQ(values.back(), 4);
}

}  // namespace
}  // namespace tallix
