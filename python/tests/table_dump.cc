// Writes the rows of the C++ Calculate tables as JSON, so that the Python
// tests check the same cases against the same expected outcomes. It links the
// table sources themselves with a CheckRow that records each row instead of
// running it. Every text is written as hexadecimal bytes. It runs in every
// build, so it prints nothing unless a row cannot be recorded.
//
//   tallix_table_dump OUT.json
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tallix/numbers.h"
#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

std::vector<std::string> rows_json;

std::string Hex(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
    out += buf;
  }
  return out + "\"";
}

std::string HexReal(Real r) {
  const auto b = r.Bytes();
  return Hex(std::string(b.begin(), b.end()));
}

std::string HexList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + Hex(texts[i]);
  return out + "]";
}

std::string Json(const std::string& suite, const Row& row) {
  Real value;
  int code = 0;
  ParseOperand(row.value, value, code);
  std::string variables = "{";
  for (const auto& [name, real] : row.host.variables) {
    variables += (variables.size() > 1 ? "," : "") + Hex(name) + ":" + HexReal(real);
  }
  variables += "}";
  std::string out = "{\"name\":\"" + suite + "/" + row.name + "\"";
  out += ",\"expression\":" + Hex(row.expression);
  out += ",\"value\":" + HexReal(value);
  out += ",\"events\":" + HexList(row.events);
  out += std::string(",\"failed\":") + (row.failed ? "true" : "false");
  out += std::string(",\"has_handler\":") + (row.host.has_handler ? "true" : "false");
  out += ",\"variables\":" + variables;
  out += std::string(",\"accept_unknown_without_value\":") +
         (row.host.accept_unknown_without_value ? "true" : "false");
  out += ",\"exception\":" + Hex(row.exception);
  out += ",\"after\":" + (row.after ? Hex(*row.after) : "null");
  out += ",\"before\":" + HexList(row.before);
  out += ",\"last_error\":" + (row.last_error ? "[" + std::to_string(row.last_error->first) + "," +
                                                    Hex(row.last_error->second) + "]"
                                              : "null");
  return out + "}";
}

}  // namespace

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
void PrintTo(Impl impl, std::ostream* os) { *os << static_cast<int>(impl); }

void CheckRow(const Row& row, Impl impl) {
  if (impl != Impl::kTallix) return;
  rows_json.push_back(Json(::testing::UnitTest::GetInstance()->current_test_suite()->name(), row));
}

// Only the rows on TTallix are written.
bool EvaluateCanRun(const Row&) { return false; }

std::string RowName(const ::testing::TestParamInfo<RowParam>& info) {
  const Impl impl = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) +
         (impl == Impl::kTallix ? "_Tallix" : "_Other" + std::to_string(static_cast<int>(impl)));
}

}  // namespace tallix::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: tallix_table_dump OUT.json\n";
    return 2;
  }
  ::testing::GTEST_FLAG(filter) = "*/Calculate*Test.Outcome/*_Tallix";
  // GoogleTest's own printer would show every row it records.
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  if (RUN_ALL_TESTS() != 0) {
    std::cerr << "tallix_table_dump: a row could not be recorded\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "[\n";
  for (std::size_t i = 0; i < tallix::testing::rows_json.size(); ++i) {
    out << (i ? ",\n" : "") << tallix::testing::rows_json[i];
  }
  out << "\n]\n";
  return out ? 0 : 1;
}
