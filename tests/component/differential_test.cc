// Compares TTallix with the step-by-step reference on generated expressions:
// value, every event in order (including the message hook), Expression
// afterwards, the exception, the error fields and what a steps observer sees
// must all agree, and again when the instance calculates the same text a
// second time with other answers from the host; and the plain texts as
// columns of a Formula, each row against the reference.
//
// Environment:
//   TALLIX_DIFFERENTIAL_COUNT  number of expressions (default 100000), and
//                              half as many groups failing inside others
//   TALLIX_DIFFERENTIAL_SEED   seed of the run (default 1); a failure prints
//                              the seed and the index of the case, and the
//                              same pair always rebuilds the same case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tallix/formula.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tests/component/expression_generator.h"
#include "tests/component/recording_host.h"

namespace tallix::testing {
namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

std::string Describe(const Outcome& o) {
  std::ostringstream os;
  PrintTo(o, &os);
  return os.str();
}

using Maker = GeneratedCase (ExpressionGenerator::*)(std::uint64_t seed, std::uint64_t index);

// What the cases compare besides TTallix and the reference: TTallix with a
// steps observer attached, whose outcome is the same and whose steps are
// those of the reference; for plain texts also TTallix rewriting every text
// with an observer.
enum class Check { kValuesAndSteps, kAlsoRewritten };

// The first difference between what TTallix showed and what the reference
// showed; "" when none.
std::string Difference(const GeneratedCase& c, const std::vector<std::string>& before,
                       Check check) {
  const Outcome actual = RunTallix(c.expression, c.host, before);
  const Outcome expected = RunReference(c.expression, c.host, before, true);
  Outcome unobserved = expected;
  unobserved.steps.clear();
  if (actual != unobserved) {
    return "TTallix:" + Describe(actual) + "reference:" + Describe(expected);
  }
  // Twice on one instance, the second time with other answers: the kept
  // program of the text runs again.
  const std::vector<Host> hosts = {c.host, WithOtherValues(c.host, 1)};
  const std::vector<Outcome> again = RunTallixAgain(c.expression, hosts, before);
  const std::vector<Outcome> reference = RunReferenceAgain(c.expression, hosts, before);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i] != reference[i]) {
      return "TTallix, call " + std::to_string(i + 1) + " on one instance:" + Describe(again[i]) +
             "reference:" + Describe(reference[i]);
    }
  }
  const Outcome observed = RunTallix(c.expression, c.host, before, {.observe_steps = true});
  if (observed != expected) {
    return "TTallix with an observer:" + Describe(observed) + "reference:" + Describe(expected);
  }
  if (check == Check::kValuesAndSteps) return "";
  const Outcome rewritten =
      RunTallix(c.expression, c.host, before, {.observe_steps = true, .rewrite_only = true});
  if (rewritten != expected) {
    return "TTallix rewriting every text:" + Describe(rewritten) +
           "reference:" + Describe(expected);
  }
  return "";
}

// Runs `count` generated cases through TTallix and the reference; reports
// the first ten that differ.
void ExpectGeneratedCasesMatch(std::uint64_t count, Maker make,
                               Check check = Check::kValuesAndSteps) {
  const std::uint64_t seed = FromEnvironment("TALLIX_DIFFERENTIAL_SEED", 1);
  SetRegionalSettings(RegionalSettings{'.', ','});
  ExpressionGenerator generator;
  int mismatches = 0;
  for (std::uint64_t index = 0; index < count && mismatches < 10; ++index) {
    const GeneratedCase c = (generator.*make)(seed, index);
    std::vector<std::string> before;
    if (!c.before.empty()) before.push_back(c.before);
    const std::string difference = Difference(c, before, check);
    if (difference.empty()) continue;
    ++mismatches;
    ADD_FAILURE() << "seed " << seed << " index " << index << "\n  expression '" << c.expression
                  << "'"
                  << (before.empty()
                          ? ""
                          : "\n  calculated first on the same instance: '" + c.before + "'")
                  << "\n  host: " << c.host_name << "\n"
                  << difference;
  }
  if (mismatches >= 10) ADD_FAILURE() << "stopped after 10 mismatches (seed " << seed << ")";
}

// Values for the rows of a column beyond the host's own: ties at the 41st
// bit and next to them, the ends of the Real range and beyond it, below
// it, zeros and a few ordinary numbers; nullopt refuses the name.
const std::vector<std::optional<double>> kHardValues = {1099511627777,
                                                        1099511627776,
                                                        549755813889,
                                                        1.7014118346e38,
                                                        -1.7e38,
                                                        1e300,
                                                        2.9387358770557188e-39,
                                                        1e-39,
                                                        0.0,
                                                        -0.0,
                                                        std::nullopt,
                                                        3,
                                                        0.1,
                                                        -2.5,
                                                        7,
                                                        1e10};

// Each plain text over a column of rows, the first with the host's values,
// the others with values of kHardValues, each name's in its own turn:
// every row's value and status are the reference's with those values.
// Returns the first difference, or "".
std::string ColumnDifference(const GeneratedCase& c) {
  const Formula formula(c.expression, {.max_work = c.host.max_work});
  const std::vector<std::string>& names = formula.Names();
  constexpr std::size_t kRowCount = 9;
  std::vector<Host> hosts(kRowCount, c.host);
  std::vector<std::vector<double>> values(names.size(), std::vector<double>(kRowCount));
  std::vector<std::unique_ptr<bool[]>> known;
  std::vector<Column> columns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    known.push_back(std::make_unique<bool[]>(kRowCount));
    for (std::size_t r = 0; r < kRowCount; ++r) {
      std::optional<double> v;
      if (r == 0) {
        const auto it = c.host.variables.find(names[i]);
        if (it != c.host.variables.end()) v = it->second.ToDouble();
      } else {
        v = kHardValues[(r * 5 + i * 3 + names[i].size()) % kHardValues.size()];
      }
      known[i][r] = v.has_value();
      values[i][r] = v.value_or(0);
      hosts[r].variables.erase(names[i]);
      // A double beyond the range is refused by a table of Reals: the
      // reference has none to give, so that row is left to the value-only
      // call's own test.
      if (v && std::abs(*v) < 1.8e38) hosts[r].variables[names[i]] = RealFromDouble(*v);
    }
    columns.push_back(Column(values[i]).WithKnown({known[i].get(), kRowCount}));
  }
  std::vector<double> out(kRowCount);
  std::vector<Status> statuses(kRowCount);
  formula.Columns(columns, out, statuses);
  for (std::size_t r = 0; r < kRowCount; ++r) {
    bool beyond = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      beyond = beyond || (known[i][r] && std::abs(values[i][r]) >= 1.8e38);
    }
    if (beyond) continue;
    const Outcome expected = RunReference(c.expression, hosts[r]);
    if (RealFromDouble(out[r]) == expected.value && statuses[r] == StatusOf(expected)) continue;
    return "row " + std::to_string(r) + ": column " + DescribeReal(RealFromDouble(out[r])) +
           " status " + std::to_string(static_cast<int>(statuses[r])) +
           "\nreference:" + Describe(expected);
  }
  return "";
}

TEST(DifferentialTest, PlainTextsAsColumnsMatchTheReference) {
  const std::uint64_t seed = FromEnvironment("TALLIX_DIFFERENTIAL_SEED", 1);
  const std::uint64_t count = FromEnvironment("TALLIX_DIFFERENTIAL_COUNT", 100000) / 5;
  SetRegionalSettings(RegionalSettings{'.', ','});
  ExpressionGenerator generator;
  int mismatches = 0;
  for (std::uint64_t index = 0; index < count && mismatches < 10; ++index) {
    const GeneratedCase c = generator.MakePlain(seed, index);
    if (!c.before.empty() || !c.host.has_handler || c.host.accept_unknown_without_value) continue;
    const std::string difference = ColumnDifference(c);
    if (difference.empty()) continue;
    ++mismatches;
    ADD_FAILURE() << "seed " << seed << " index " << index << "\n  expression '" << c.expression
                  << "'\n  host: " << c.host_name << "\n"
                  << difference;
  }
}

TEST(DifferentialTest, TallixMatchesTheReference) {
  ExpectGeneratedCasesMatch(FromEnvironment("TALLIX_DIFFERENTIAL_COUNT", 100000),
                            &ExpressionGenerator::Make);
}

// Half as many of these: each is a group that fails inside several more.
TEST(DifferentialTest, GroupsAfterAnErrorMatchTheReference) {
  ExpectGeneratedCasesMatch(FromEnvironment("TALLIX_DIFFERENTIAL_COUNT", 100000) / 2,
                            &ExpressionGenerator::MakeNestedAfterError);
}

// The plain texts that are calculated on values rather than text, and
// with the steps they show.
TEST(DifferentialTest, PlainTextsMatchTheReference) {
  ExpectGeneratedCasesMatch(FromEnvironment("TALLIX_DIFFERENTIAL_COUNT", 100000),
                            &ExpressionGenerator::MakePlain, Check::kAlsoRewritten);
}

// An operation without a left operand rewrites the first occurrence of its
// span in the whole text. The reduction rewrites in place unless a unit
// before the operator shows as the same character; both ways must agree
// with the reference.
TEST(DifferentialTest, SpansWithoutALeftOperandMatchTheReference) {
  SetRegionalSettings(RegionalSettings{'.', ','});
  const char* const kExpressions[] = {
      "(5+*2+*2+*2)",     // nothing before the operator shows as '*'
      "(1<*2<*3<*2)",     // the same span twice, the first one first
      "(*2+*2+*2)",       // the first occurrence is at the start
      "(*2+*3+*2)",       // the start holds the operator, then the span
      "(^2+^3+^3)",       // the start holds the operator, never the span
      "(/4</4)+(^2+^2)",  // the same at other levels
      "(A<*A+*A)",        // names are asked for after the span is chosen
      "(1E-5+<-5)",       // an exponent sign before the operator
      "(-*2+-*2)",        // a leading sign before it
      "(1+!3+!3)",        // factorials without a left operand
      "(5*-2<*-2)",       // a sign inside the span
  };
  for (const char* expression : kExpressions) {
    EXPECT_EQ(RunTallix(expression, StandardHost()), RunReference(expression, StandardHost()))
        << expression;
  }
}

// Whole texts long enough that the compiler leaves the registers freed on
// their last level unnoted: that level's first operation may take a
// register freed on a level before it, and every later one takes the
// register of the one before; with groups, comparisons last, or a refused
// name stopping the last level.
struct LongFlatCase {
  const char* name;
  std::string expression;
};

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

class LongFlatTextTest : public ::testing::TestWithParam<LongFlatCase> {};

TEST_P(LongFlatTextTest, MatchesTheReference) {
  SetRegionalSettings(RegionalSettings{'.', ','});
  GeneratedCase c;
  c.expression = GetParam().expression;
  c.host = StandardHost();
  EXPECT_EQ(Difference(c, {}, Check::kAlsoRewritten), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongFlatTextTest,
    ::testing::ValuesIn(std::vector<LongFlatCase>{
        {"SumOfGroups", "0" + Repeat("+2*A-(A-3)/4", 30)},
        // 1+A takes a register that a product of two groups freed.
        {"FirstTakesAFreedRegister", "1+A" + Repeat("+(A+1)*(A+2)", 25)},
        {"FoldedFirst", "1+2" + Repeat("+A*3", 40)},
        {"ComparisonsLast", Repeat("2*A+1<", 30) + "3"},
        {"PowersToComparisons", Repeat("A^2*3-1=", 20) + "0"},
        {"RefusedOnTheLastLevel", "0" + Repeat("+A*2", 40) + "+B" + Repeat("+A", 10)},
    }),
    [](const ::testing::TestParamInfo<LongFlatCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tallix::testing
