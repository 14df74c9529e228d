#ifndef TALLIX_CLI_SESSION_H_
#define TALLIX_CLI_SESSION_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "tallix/tallix.h"

namespace tallix::cli {

// Where a session's answers go: the result lines for standard output and
// the reports for standard error, in the order in which they are made.
class Sink {
 public:
  virtual ~Sink() = default;
  // One line of standard output, without its line feed.
  virtual void Result(std::string_view line) = 0;
  // One message for standard error, whole, with its line feed.
  virtual void Report(std::string_view message) = 0;
};

// The sink of the main thread: results to a BlockOutput, reports to standard
// error once the results before them are written, so that the two keep
// their order where they meet (2>&1).
class DirectSink : public Sink {
 public:
  explicit DirectSink(BlockOutput& out) : out_(out) {}
  void Result(std::string_view line) override;
  void Report(std::string_view message) override;

 private:
  BlockOutput& out_;
};

// Where a line comes from, for its reports: "stdin:2" (a `name` and a line
// `number` after ':'), "argument 1" (after ' '), nothing (the prompt).
struct Where {
  std::string_view name;
  char separator = ':';
  long number = 0;  // 0: `name` alone

  std::string Text() const;
};

// The names that lines define and ans: what a line takes from the lines
// before it. Shared by every session of a run, changed only between lines.
struct Definitions {
  std::map<std::string, Real> variables;  // -D, then :=
  std::optional<Real> ans;                // the last successful value
};

// What one line gave to the run.
struct LineResult {
  bool calculated = true;     // false when the line failed
  std::optional<Real> value;  // set when it succeeded: the next ans
  bool needs_order = false;   // see Session::Session's `ahead`

  static LineResult Failed() {
    LineResult result;
    result.calculated = false;
    return result;
  }
  static LineResult InTurn() {
    LineResult result;
    result.needs_order = true;
    return result;
  }
};

// One calculator for many lines, the names they share and the output that
// the options ask for.
class Session {
 public:
  // `options` and `definitions` must outlive the session; the separators of
  // `options` must be in force. A session `ahead` of the lines before it
  // calculates without knowing ans: a line that asks for ans writes nothing
  // and comes back with needs_order set, to be calculated again in its turn.
  // Only a session that is not ahead changes `definitions`.
  Session(const Options& options, Definitions& definitions, Sink& sink, bool ahead = false);

  // Calculates `line`, an expression or a definition NAME := EXPRESSION, and
  // gives exactly one result line to the sink (the value, 0 after a
  // failure, or the JSON object); in plain mode the steps come first. Each
  // error report, exception or silent stop goes to the sink's reports in
  // plain mode, after "tallix: " and `where` (nothing when it is empty).
  // With --no-definitions every line is an expression. Throws WriteError
  // when the sink does.
  LineResult Calculate(std::string_view line, const Where& where);

  // Calculates a line of a file, of standard input or of the prompt as
  // Calculate does, except that a comment (its first character other than a
  // blank or a tab is '#') gives nothing. With --no-definitions a comment
  // is an expression like any other line.
  LineResult CalculateInputLine(std::string_view line, const Where& where);

  // Whether CalculateInputLine takes `line` as a comment.
  bool IsComment(std::string_view line) const;
  // Whether `line` is a definition, which changes the names of the lines
  // after it.
  bool IsDefinition(std::string_view line) const;

  // Answers a line of input that could not be had whole (`reason`: longer
  // than --max-line, or beyond the memory available) as a failed line: the
  // report after `where` in plain mode, 0 or a JSON object with
  // "refused": `reason` and no texts. Throws WriteError.
  LineResult FailUnreadLine(const Where& where, std::string_view reason);

  // Makes `value` the next ans, as a line that succeeded elsewhere.
  void Succeeded(Real value) { definitions_.ans = value; }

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

  LineResult CalculateWhole(std::string_view line);
  LineResult Define(std::string_view name, std::string_view expression);
  Outcome Run(std::string_view expression);
  LineResult Answer(const Outcome& outcome) const;
  void Report(std::string_view message);
  void WriteResult(std::string_view expression, const Outcome& outcome,
                   std::optional<std::string_view> defined_name = std::nullopt,
                   std::optional<std::string_view> refusal = std::nullopt);
  void WriteLine(std::string_view text);
  void ShowStep(const std::string& text);

  const Options& options_;
  Definitions& definitions_;
  Sink& sink_;
  const bool ahead_;
  char decimal_separator_;
  char thousands_separator_;
  TTallix tallix_{nullptr};
  std::vector<Event> events_;
  const Where* where_ = nullptr;  // of the line being calculated, for the error reports
  bool reported_ = false;
  bool asked_ans_ = false;  // by the line being calculated, in a session ahead
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_SESSION_H_
