// Writes the rows of the C++ Calculate tables for the tests in other
// languages, so that they check the same cases against the same expected
// outcomes: as JSON for Python (every text as hexadecimal bytes) and as a C
// source defining the table of tests/capi/table_rows.h. It links the table
// sources themselves with a CheckRow that records each row instead of
// running it. Each row carries its host and its whole outcome with the
// defaults filled in (the expression afterwards, the last error). It runs in
// every build, so it prints nothing unless a row cannot be recorded.
//
//   tallix_table_dump OUT.json [OUT.c]
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

struct DumpedRow {
  std::string name;  // "Suite/Row"
  Row row;
  Outcome outcome;
};

std::vector<DumpedRow> rows;

std::string Hex(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
    out += buf;
  }
  return out + "\"";
}

std::string RealBytes(Real r) {
  const auto b = r.Bytes();
  return std::string(b.begin(), b.end());
}

std::string HexList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + Hex(texts[i]);
  return out + "]";
}

std::string Bool(bool b) { return b ? "true" : "false"; }

std::string Json(const DumpedRow& d) {
  const Row& row = d.row;
  const Outcome& o = d.outcome;
  std::string variables = "{";
  for (const auto& [name, real] : row.host.variables) {
    variables += (variables.size() > 1 ? "," : "") + Hex(name) + ":" + Hex(RealBytes(real));
  }
  variables += "}";
  std::string out = "{\"name\":\"" + d.name + "\"";
  out += ",\"expression\":" + Hex(row.expression);
  out += ",\"value\":" + Hex(RealBytes(o.value));
  out += ",\"events\":" + HexList(o.events);
  out += ",\"failed\":" + Bool(o.error_flag);
  out += ",\"has_handler\":" + Bool(row.host.has_handler);
  out += ",\"variables\":" + variables;
  out += ",\"accept_unknown_without_value\":" + Bool(row.host.accept_unknown_without_value);
  out += ",\"max_work\":" + std::to_string(row.host.max_work);
  out += ",\"exception\":" + Hex(o.exception);
  out += ",\"after\":" + Hex(o.expression);
  out += ",\"before\":" + HexList(row.before);
  out += ",\"last_error\":[" + std::to_string(o.error_number) + "," + Hex(o.error_text) + "]";
  return out + "}";
}

// A C string literal and its length: printable ASCII as it is, every other
// byte (and '"', '\\', '?', against trigraphs) as a three-digit octal escape,
// which no following digit can extend.
std::string CText(const std::string& bytes) {
  std::string literal = "\"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '?') {
      literal.push_back(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      literal += buf;
    }
  }
  return "{" + literal + "\", " + std::to_string(bytes.size()) + "}";
}

std::string CBytes(Real r) {
  std::string out = "{";
  for (const auto b : r.Bytes()) out += (out.size() > 1 ? ", " : "") + std::to_string(b);
  return out + "}";
}

// A list as a static array named `array` (none when empty) and the row's
// pointer and count for it.
std::string CList(const std::vector<std::string>& items, const std::string& type,
                  const std::string& array, std::string& definitions) {
  if (items.empty()) return "NULL, 0";
  definitions += "static const " + type + " " + array + "[] = {";
  for (std::size_t i = 0; i < items.size(); ++i)
    definitions += (i ? ",\n    " : "\n    ") + items[i];
  definitions += "};\n";
  return array + ", " + std::to_string(items.size());
}

// The fields in the order of struct table_row in tests/capi/table_rows.h.
std::string CRow(const DumpedRow& d, std::size_t index, std::string& definitions) {
  const Row& row = d.row;
  const Outcome& o = d.outcome;
  const std::string prefix = "row" + std::to_string(index) + "_";
  std::vector<std::string> variables, events, before;
  for (const auto& [name, real] : row.host.variables) {
    variables.push_back("{" + CText(name) + ", " + CBytes(real) + "}");
  }
  for (const std::string& e : o.events) events.push_back(CText(e));
  for (const std::string& b : row.before) before.push_back(CText(b));
  std::string out = "  {\"" + d.name + "\",\n   " + CText(row.expression);
  out += ", " + std::to_string(row.host.has_handler);
  out += ", " + CList(variables, "struct table_variable", prefix + "variables", definitions);
  out += ", " + std::to_string(row.host.accept_unknown_without_value);
  out += ", " + std::to_string(row.host.max_work) + "ull";
  out += ", " + CList(before, "struct table_text", prefix + "before", definitions);
  out += ",\n   " + CBytes(o.value);
  out += ", " + CList(events, "struct table_text", prefix + "events", definitions);
  out += ", " + CText(o.expression) + ", " + CText(o.exception);
  out += ", " + std::to_string(o.error_flag) + ", " + std::to_string(o.error_number) + ", " +
         CText(o.error_text);
  return out + "}";
}

bool WriteJson(const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << "[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) out << (i ? ",\n" : "") << Json(rows[i]);
  out << "\n]\n";
  return static_cast<bool>(out);
}

bool WriteC(const char* path) {
  std::string definitions, table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table += (i ? ",\n" : "") + CRow(rows[i], i, definitions);
  }
  std::ofstream out(path, std::ios::binary);
  out << "/* Made by tallix_table_dump from the C++ Calculate tables. */\n"
      << "#include \"table_rows.h\"\n\n"
      << definitions << "\nconst struct table_row table_rows[] = {\n"
      << table << "};\n"
      << "const size_t table_row_count = sizeof table_rows / sizeof table_rows[0];\n";
  return static_cast<bool>(out);
}

}  // namespace

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
void PrintTo(Impl impl, std::ostream* os) { *os << static_cast<int>(impl); }

void CheckRow(const Row& row, Impl impl) {
  if (impl != Impl::kTallix) return;
  const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
  rows.push_back(DumpedRow{suite + "/" + row.name, row, ExpectedOutcome(row)});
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
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: tallix_table_dump OUT.json [OUT.c]\n";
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
  const bool written =
      tallix::testing::WriteJson(argv[1]) && (argc == 2 || tallix::testing::WriteC(argv[2]));
  return written ? 0 : 1;
}
