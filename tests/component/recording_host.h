#ifndef TESTS_COMPONENT_RECORDING_HOST_H_
#define TESTS_COMPONENT_RECORDING_HOST_H_

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tallix/formula.h"
#include "tallix/real.h"

namespace tallix::testing {

// The variables a host knows and how it answers for the others.
struct Host {
  bool has_handler = true;  // false: OnGetVariable is left unassigned
  std::map<std::string, Real> variables;
  // Names not in `variables` are accepted without writing VarVal (the last
  // value written stays in the slot) instead of being refused.
  bool accept_unknown_without_value = false;
  // The calculator's MaxWork; 0 sets no bound.
  std::uint64_t max_work = 0;
};

// A = 100, everything else refused.
Host StandardHost();
// OnGetVariable unassigned.
Host HostWithoutHandler();
// A = 100, everything else accepted without writing VarVal.
Host LazyHost();
// A = -5, everything else refused.
Host NegativeAHost();

// Everything one Calculate call showed its host. Events are recorded as
// texts in the order in which they fired:
//   "get NAME ok" / "get NAME refused"   an OnGetVariable call
//   "error N TEXT"                        an OnError call
//   "messages"                            the host's message hook ran
// An event that fired while ErrorFlag was already set ends in " [flagged]".
struct Outcome {
  Real value;
  std::vector<std::string> events;
  std::string expression;  // Expression after the call
  std::string exception;   // "ClassName: message" of what left Calculate, or ""
  bool error_flag = false;
  int error_number = 0;
  std::string error_text;
  // What a steps observer saw, when one was attached.
  std::vector<std::string> steps;

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// How RunTallix runs the calculator: with a steps observer attached, and
// with every text rewritten (none calculated on its values).
struct TallixRun {
  bool observe_steps = false;
  bool rewrite_only = false;
};

// Shows a Real as its bytes and its 18-digit text.
std::string DescribeReal(Real r);
void PrintTo(const Outcome& outcome, std::ostream* os);

// The Status (tallix/formula.h) that a calculation showing `o` ends with:
// the exception's kind, or the number of its first error report, or
// kFailed for a stop without one.
Status StatusOf(const Outcome& o);

// The events without the "messages" entries.
std::vector<std::string> WithoutMessages(std::vector<std::string> events);

// Runs `before` and then `expression` through Calculate on one fresh
// instance, with `host` answering; returns what the last call showed.
Outcome RunTallix(const std::string& expression, const Host& host,
                  const std::vector<std::string>& before = {}, TallixRun how = {});
Outcome RunReference(const std::string& expression, const Host& host,
                     const std::vector<std::string>& before = {}, bool observe_steps = false);

// The host with other answers for the same names: variant 1 gives the k-th
// name -2.5 - k, variant 2 gives every name 0.
Host WithOtherValues(const Host& host, int variant);

// Runs `before` and then `expression` once for each host on one instance,
// the host changing between the calls; from the second call on, Expression
// is assigned the same text again on every other call and otherwise left
// as the call before left it. Returns what each call showed.
std::vector<Outcome> RunTallixAgain(const std::string& expression, const std::vector<Host>& hosts,
                                    const std::vector<std::string>& before = {});
std::vector<Outcome> RunReferenceAgain(const std::string& expression,
                                       const std::vector<Host>& hosts,
                                       const std::vector<std::string>& before = {});

}  // namespace tallix::testing

#endif  // TESTS_COMPONENT_RECORDING_HOST_H_
