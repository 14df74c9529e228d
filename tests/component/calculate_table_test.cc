// The one test of every Calculate table; each table file instantiates it
// with its rows.
#include "tests/component/calculate_table.h"

namespace tallix::testing {

TEST_P(CalculateTableTest, Outcome) { CheckRow(std::get<0>(GetParam()), std::get<1>(GetParam())); }

}  // namespace tallix::testing
