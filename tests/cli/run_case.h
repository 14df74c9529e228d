#ifndef TALLIX_TESTS_CLI_RUN_CASE_H_
#define TALLIX_TESTS_CLI_RUN_CASE_H_

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tallix::testing {

// One run of the program and everything it should leave behind. RunTest
// (cli_test.cc) runs each row; any test file may instantiate it on a table.
struct RunCase {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
  std::string err;
  int exit_code;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

inline std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) {
  return info.param.name;
}

class RunTest : public ::testing::TestWithParam<RunCase> {};

}  // namespace tallix::testing

#endif  // TALLIX_TESTS_CLI_RUN_CASE_H_
