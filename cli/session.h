#ifndef TALLIX_CLI_SESSION_H_
#define TALLIX_CLI_SESSION_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "tallix/tallix.h"

namespace tallix::cli {

// One calculator shared by every expression of a run, and the output that
// the options ask for.
class Session {
 public:
  // `options` must outlive the session; its separators must be in force.
  Session(const Options& options, std::ostream& out, std::ostream& err);

  // Calculates `expression` and writes exactly one result line to `out` (the
  // value, or the JSON object), flushed. In plain mode the steps come first
  // and each error report and exception goes to `err`. Returns false when the
  // calculation reported an error or raised an exception.
  bool Calculate(std::string_view expression);

 private:
  // A variable request (name, accepted) or an error report (number, text).
  struct Event {
    bool is_error = false;
    std::string name;
    bool accepted = false;
    int number = 0;
    std::string text;
  };

  void WriteJson(std::string_view expression, const Exception* exception);

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  char decimal_separator_;
  TTallix tallix_{nullptr};
  std::vector<Event> events_;
  bool reported_ = false;
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_SESSION_H_
