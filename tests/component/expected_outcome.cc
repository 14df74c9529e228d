// What a row of a Calculate table expects, its defaults filled in.
#include <string>

#include "tallix/numbers.h"
#include "tests/component/calculate_table.h"

namespace tallix::testing {
namespace {

// A value that does not parse marks the test as failed but still returns, so the comparison goes
// on and the message names the bad row value.
Real ValueOf(const std::string& text) {
  Real v;
  int code = 0;
  tallix::ParseOperand(text, v, code);
  if (code != 0) {
    ADD_FAILURE() << "expected value '" << text << "' is not a number";
  }
  return v;
}

}  // namespace

std::string Stripped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c != ' ' && c != ',') out.push_back(c);
  }
  return out;
}

Outcome ExpectedOutcome(const Row& row) {
  Outcome o;
  o.value = ValueOf(row.value);
  o.events = row.events;
  o.expression = row.after.value_or(Stripped(row.expression));
  o.exception = row.exception;
  o.error_flag = row.failed;
  if (row.last_error) {
    o.error_number = row.last_error->first;
    o.error_text = row.last_error->second;
  } else {
    // There is no break, so the last error event decides the fields. "error 1 Divide by Zero
    // [flagged]" gives number 1 and the text "Divide by Zero".
    for (const std::string& e : row.events) {
      if (e.rfind("error ", 0) != 0) continue;
      // The search starts at 6, the length of "error ", and so finds the space after the number.
      const std::size_t space = e.find(' ', 6);
      o.error_number = std::stoi(e.substr(6, space - 6));
      std::string text = e.substr(space + 1);
      const std::string flag = " [flagged]";
      if (text.ends_with(flag)) text.resize(text.size() - flag.size());
      o.error_text = text;
    }
  }
  return o;
}

}  // namespace tallix::testing
