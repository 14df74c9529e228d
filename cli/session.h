#ifndef TALLIX_CLI_SESSION_H_
#define TALLIX_CLI_SESSION_H_

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "tallix/tallix.h"

namespace tallix::cli {

// Thrown when the results can no longer be written; carrying on would only
// lose more of them.
struct WriteError {
  int error_number;  // the errno of the failed write
};

// One calculator shared by every line of a run, the variables that lines
// define, and the output that the options ask for.
class Session {
 public:
  // `options` must outlive the session; its separators must be in force.
  Session(const Options& options, std::ostream& out, std::ostream& err);

  // Calculates `line`, an expression or a definition NAME := EXPRESSION, and
  // writes exactly one result line to `out` (the value, 0 after a failure, or
  // the JSON object), flushed; in plain mode the steps come first. Each error
  // report, exception or silent stop goes to `err` in plain mode, after
  // "tallix: " and `where` ("stdin:2", "argument 1"; nothing when empty).
  // Returns false when the line failed. Throws WriteError when `out` fails.
  // With --no-definitions every line is an expression.
  bool Calculate(std::string_view line, std::string_view where);

  // Calculates a line of a file, of standard input or of the prompt as
  // Calculate does, except that a comment (its first character other than a
  // blank or a tab is '#') writes nothing and returns true. With
  // --no-definitions a comment is an expression like any other line.
  bool CalculateInputLine(std::string_view line, std::string_view where);

  // Answers a line of input that could not be had whole (`reason`: longer
  // than --max-line, or beyond the memory available) as a failed line: the
  // report after `where` in plain mode, 0 or a JSON object with
  // "refused": `reason` and no texts. Returns false. Throws WriteError.
  bool FailUnreadLine(std::string_view where, std::string_view reason);

  // Asks the running calculation to stop (error 8); safe from a signal
  // handler. A request made while nothing calculates is dropped.
  void Cancel() noexcept { tallix_.Cancel(); }

 private:
  // A variable request (name, accepted) or an error report (number, text).
  struct Event {
    bool is_error = false;
    std::string name;
    bool accepted = false;
    int number = 0;
    std::string text;
  };

  // An exception that left Calculate.
  struct Raised {
    std::string type;
    std::string message;
  };

  // What became of one calculation.
  struct Outcome {
    Real value{};  // 0 after a failure, and for a refused definition
    bool failed = false;
    bool stopped_unreported = false;  // failed without a report or exception ('5*-')
    std::optional<Raised> exception;
    std::optional<std::string> refused;  // why --comma-decimal refused the text
  };

  bool CalculateWhole(std::string_view line);
  bool Define(std::string_view name, std::string_view expression);
  Outcome Run(std::string_view expression);
  void Report(std::string_view message);
  void WriteResult(std::string_view expression, const Outcome& outcome,
                   std::optional<std::string_view> defined_name = std::nullopt,
                   std::optional<std::string_view> refusal = std::nullopt);
  void WriteLine(std::string_view text);
  void ShowStep(const std::string& text);

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  char decimal_separator_;
  char thousands_separator_;
  TTallix tallix_{nullptr};
  std::map<std::string, Real> variables_;  // -D, then :=
  std::optional<Real> ans_;                // the last successful value
  std::vector<Event> events_;
  std::string where_;  // of the line being calculated, for the error reports
  bool reported_ = false;
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_SESSION_H_
