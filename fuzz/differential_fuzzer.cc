// Runs every input through TTallix, in each of the ways it can calculate, and
// through the step-by-step reference of the tests, and fails on any
// difference in the whole outcome: value, every event in order, Expression
// afterwards, the error fields and the exception. It also calculates the
// input twice on one instance, the host's answers changed for the second
// call, against the reference doing the same; and, where one calculation
// on a fresh instance shows the outcome, through a Formula: its value-only
// call and a column of rows with the host's values and with others, each
// row against the reference with those values.
//
// The first byte chooses the circumstances, the rest is the expression:
//   bits 0-2  the host (which names it accepts, and how)
//   bit 3     the text up to the first '\n' is calculated first on the same
//             instance, the rest is the expression under test
//   bits 4-5  the thousands separator
//   bits 6-7  the work limit: none (0), or the next byte times 1, 16 or 256
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/formula.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tests/component/recording_host.h"

namespace {

using tallix::Real;
using tallix::testing::Host;

Real Number(const char* text) {
  Real value;
  int code = 0;
  tallix::ParseOperand(text, value, code);
  return value;
}

// Several names with values at the edges of the Real range: a square of Z
// overflows, a product with T underflows, N and Zero are signed.
Host ManyNamesHost(bool lazy) {
  return Host{.variables = {{"A", Number("100")},
                            {"B", Number("-2.5")},
                            {"x", Number("0.1")},
                            {"Z", Number("1.7E38")},
                            {"T", Number("3E-39")},
                            {"N", Number("-1E-5")},
                            {"AB", Number("0")},
                            {"e", Number("7")}},
              .accept_unknown_without_value = lazy};
}

Host HostFor(unsigned choice) {
  switch (choice & 7) {
    case 0:
      return tallix::testing::StandardHost();
    case 1:
      return tallix::testing::HostWithoutHandler();
    case 2:
      return tallix::testing::LazyHost();
    case 3:
      return tallix::testing::NegativeAHost();
    case 4:
      return ManyNamesHost(false);
    case 5:
      return ManyNamesHost(true);
    case 6:
      return Host{.variables = {}};  // refuses every name
    default:
      return Host{.variables = {}, .accept_unknown_without_value = true};
  }
}

constexpr char kThousands[] = {',', '.', '\'', ' '};

std::string Describe(const tallix::testing::Outcome& o) {
  std::ostringstream os;
  PrintTo(o, &os);
  return os.str();
}

// The Formula of the expression over rows: row 0 with the host's values,
// row 1 with other values, row 2 with the host's again; a name the host
// refuses is refused in every row (it has no column, or a column of flags
// that are all false). Each row's value and status are the reference's.
void CheckFormula(const std::string& expression, const Host& host, std::size_t rows) {
  const tallix::Formula formula(expression, {.max_work = host.max_work});
  const std::vector<std::string>& names = formula.Names();
  const std::array<Host, 2> hosts = {host, tallix::testing::WithOtherValues(host, 1)};
  std::vector<std::vector<Real>> values(names.size(), std::vector<Real>(rows));
  std::vector<std::unique_ptr<bool[]>> known;
  std::vector<tallix::Column> columns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    known.push_back(std::make_unique<bool[]>(rows));
    for (std::size_t r = 0; r < rows; ++r) {
      const auto& variables = hosts[r % 2].variables;
      const auto it = variables.find(names[i]);
      known[i][r] = it != variables.end();
      if (known[i][r]) values[i][r] = it->second;
    }
    columns.push_back(tallix::Column(values[i]).WithKnown({known[i].get(), rows}));
  }
  std::vector<double> out(rows);
  std::vector<tallix::Status> statuses(rows);
  formula.Columns(columns, out, statuses);
  for (std::size_t r = 0; r < rows; ++r) {
    const auto expected = tallix::testing::RunReference(expression, hosts[r % 2], {});
    // A text that does not compile may ask for a name its rewriting makes,
    // which by position is refused.
    if (!formula.Compiled() &&
        std::any_of(expected.events.begin(), expected.events.end(), [&](const std::string& e) {
          return e.starts_with("get ") && std::find(names.begin(), names.end(),
                                                    e.substr(4, e.rfind(' ') - 4)) == names.end();
        })) {
      return;
    }
    std::vector<Real> by_position;
    while (by_position.size() < names.size() && known[by_position.size()][r]) {
      by_position.push_back(values[by_position.size()][r]);
    }
    const tallix::ValueResult value = formula.Value(by_position);
    const bool prefix = std::all_of(known.begin() + static_cast<std::ptrdiff_t>(by_position.size()),
                                    known.end(), [r](const auto& k) { return !k[r]; });
    if (tallix::RealFromDouble(out[r]) == expected.value &&
        statuses[r] == tallix::testing::StatusOf(expected) &&
        (!prefix || (value.ToReal() == expected.value && value.status == statuses[r]))) {
      continue;
    }
    std::fprintf(stderr,
                 "Formula row %zu and the reference differ: column %s status %d, value-only "
                 "%s status %d\nreference:%s",
                 r, tallix::FormatNumber(tallix::RealFromDouble(out[r]), 18, '.').c_str(),
                 static_cast<int>(statuses[r]),
                 tallix::FormatNumber(value.ToReal(), 18, '.').c_str(),
                 static_cast<int>(value.status), Describe(expected).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const unsigned limit_scale = control >> 6;
  std::uint64_t max_work = 0;
  if (limit_scale != 0 && !text.empty()) {
    max_work = std::uint64_t{static_cast<unsigned char>(text[0])} << (4 * (limit_scale - 1));
    text.remove_prefix(1);
  }
  std::vector<std::string> before;
  if ((control & 8) != 0) {
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
      before.emplace_back(text.substr(0, newline));
      text.remove_prefix(newline + 1);
    }
  }
  Host host = HostFor(control);
  host.max_work = max_work;
  const std::string expression(text);
  tallix::SetRegionalSettings(tallix::RegionalSettings{'.', kThousands[(control >> 4) & 3]});

  const auto expected = tallix::testing::RunReference(expression, host, before);
  // Each way the calculator can take: on the values where it can, with a
  // steps observer attached, and rewriting every text.
  constexpr struct {
    const char* name;
    tallix::testing::TallixRun how;
  } kWays[] = {{"TTallix", {}},
               {"TTallix with a steps observer", {.observe_steps = true}},
               {"TTallix rewriting every text", {.rewrite_only = true}}};
  for (const auto& way : kWays) {
    // The steps an observer sees count toward a work bound, which the
    // reference shows none of.
    if (way.how.observe_steps && max_work != 0) continue;
    auto actual = tallix::testing::RunTallix(expression, host, before, way.how);
    actual.steps.clear();  // the reference shows no steps
    if (actual == expected) continue;
    std::fprintf(stderr, "%s and the reference differ (control byte 0x%02x)\n%s:%s\nreference:%s",
                 way.name, control, way.name, Describe(actual).c_str(), Describe(expected).c_str());
    std::abort();
  }
  const std::vector<Host> hosts = {host, tallix::testing::WithOtherValues(host, 1)};
  const auto again = tallix::testing::RunTallixAgain(expression, hosts, before);
  const auto reference = tallix::testing::RunReferenceAgain(expression, hosts, before);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i] == reference[i]) continue;
    std::fprintf(stderr,
                 "TTallix, call %zu on one instance, and the reference differ (control byte "
                 "0x%02x)\nTTallix:%sreference:%s",
                 i + 1, control, Describe(again[i]).c_str(), Describe(reference[i]).c_str());
    std::abort();
  }
  if (before.empty() && host.has_handler && !host.accept_unknown_without_value) {
    CheckFormula(expression, host, 3);
  }
  return 0;
}
