/*
 * Runs expressions through either calculator, TTallix or ReferenceTallix, against a scripted host,
 * and records what a Calculate call shows as a comparable Outcome. The templates Attach, Run and
 * RunAgain hold the logic once for both calculators, so that differences between two outcomes come
 * from the calculators and not from the harness. Run wires the callbacks, plays the earlier texts,
 * drops what they recorded, then calculates and reads the results back. The public functions
 * create the instance, and the single-run ones also attach the steps observer. The remaining
 * functions classify, filter or print an Outcome.
 */
#include "tests/component/recording_host.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "component/tallix_core.h"
#include "tallix/exceptions.h"
#include "tallix/message_hook.h"
#include "tallix/numbers.h"
#include "tallix/tallix.h"
#include "tests/component/reference/reference_tallix.h"

namespace tallix::testing {
namespace {

Real RealOf(double d) { return RealFromDouble(d); }

// Shows a text so that control bytes and bytes above 127 stay visible.
std::string Visible(const std::string& s) {
  std::string out;
  for (const char c : s) {
    // Without the cast, a byte above 127 would be negative where char is signed, and %02x would
    // print it widened, as ffffffe9 instead of e9.
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so that a typed \x01 and a real control byte 1 do not look the
    // same.
    if (u < 32 || u >= 127 || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The callbacks hold references to calc, host and events, so all three must be alive whenever a
// calculation fires them.
template <typename Calculator>
void Attach(Calculator& calc, const Host& host, std::vector<std::string>& events) {
  // Reads the flag when the event fires, not when the callbacks are attached.
  auto flagged = [&calc](std::string event) {
    if (calc.ErrorFlag()) event += " [flagged]";
    return event;
  };
  if (host.has_handler) {
    calc.OnGetVariable = [&host, &events, flagged](std::string name, Real& value, bool& accept) {
      // The component clears Accpt before every call.
      const std::string stale = accept ? " [accept was set]" : "";
      const auto it = host.variables.find(name);
      if (it != host.variables.end()) {
        value = it->second;
        accept = true;
      } else if (host.accept_unknown_without_value) {
        // The value is left untouched on purpose: what the calculator then uses is whatever its
        // slot already held.
        accept = true;
      }
      events.push_back(flagged("get " + name + (accept ? " ok" : " refused") + stale));
    };
  }
  calc.OnError = [&events, flagged](int number, std::string text) {
    events.push_back(flagged("error " + std::to_string(number) + " " + text));
  };
}

// Calculates `expression` on `calc`, assigning it unless `assign` is false.
// Only the steps of the last calculation count: `steps` is cleared before it.
template <typename Calculator>
Outcome Run(Calculator& calc, const std::string& expression, const Host& host,
            const std::vector<std::string>& before, std::vector<std::string>& steps,
            bool assign = true) {
  std::vector<std::string> events;
  Attach(calc, host, events);
  calc.MaxWork = host.max_work;
  // The hook is set apart from the calculator and refers to the local events, so it is taken out
  // again below before they are moved away.
  SetProcessMessagesHook([&events] { events.push_back("messages"); });
  for (const std::string& earlier : before) {
    calc.Expression = earlier;
    // An earlier text may raise; that is swallowed because only the state it leaves in the
    // calculator matters here.
    try {
      calc.Calculate();
    } catch (const Exception&) {
    }
  }
  events.clear();
  steps.clear();
  Outcome outcome;
  // When not assigned, the calculation starts from the text the previous call left in Expression.
  if (assign) calc.Expression = expression;
  try {
    calc.Calculate();
  } catch (const Exception& e) {
    outcome.exception = std::string(e.ClassName()) + ": " + e.Message();
  } catch (const std::exception& e) {
    outcome.exception = std::string("std::exception: ") + e.what();
  }
  SetProcessMessagesHook(nullptr);
  // Read after an exception as well, so the state left behind by a failed call is compared too.
  outcome.value = calc.Value();
  outcome.events = std::move(events);
  outcome.expression = calc.Expression;
  outcome.error_flag = calc.ErrorFlag();
  outcome.error_number = calc.ErrorNumber();
  outcome.error_text = calc.ErrorText();
  return outcome;
}

// With four hosts, calls 0 and 2 assign the text and calls 1 and 3 reuse what is there. The
// earlier texts run only ahead of call 0, and the steps are discarded.
template <typename Calculator>
std::vector<Outcome> RunAgain(Calculator& calc, const std::string& expression,
                              const std::vector<Host>& hosts,
                              const std::vector<std::string>& before) {
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const bool assign = i % 2 == 0;
    std::vector<std::string> steps;
    outcomes.push_back(Run(calc, expression, hosts[i], i == 0 ? before : std::vector<std::string>{},
                           steps, assign));
  }
  return outcomes;
}

}  // namespace

// An exception outranks a reported error, and a report outranks the bare flag. The name is cut at
// the first colon, the separator Run writes.
Status StatusOf(const Outcome& o) {
  if (!o.exception.empty()) {
    const std::string name = o.exception.substr(0, o.exception.find(':'));
    if (name == "EOverflow") return Status::kEOverflow;
    if (name == "EDivByZero") return Status::kEDivByZero;
    return Status::kOtherException;
  }
  for (const std::string& e : o.events) {
    // For "error 3 Overflow" the text from position 6 is "3 Overflow", and stoi stops at the blank
    // and gives 3. The cast relies on error numbers and Status values coinciding.
    if (e.rfind("error ", 0) == 0) return static_cast<Status>(std::stoi(e.substr(6)));
  }
  return o.error_flag ? Status::kFailed : Status::kOk;
}

Host WithOtherValues(const Host& host, int variant) {
  Host other = host;
  double k = 0;
  // The map iterates in name order, so for variant 1 names A and B get -2.5 and -3.5.
  for (auto& [name, value] : other.variables) {
    value = RealOf(variant == 1 ? -2.5 - k : 0);
    ++k;
  }
  return other;
}

std::vector<Outcome> RunTallixAgain(const std::string& expression, const std::vector<Host>& hosts,
                                    const std::vector<std::string>& before) {
  TTallix calc(nullptr);
  return RunAgain(calc, expression, hosts, before);
}

std::vector<Outcome> RunReferenceAgain(const std::string& expression,
                                       const std::vector<Host>& hosts,
                                       const std::vector<std::string>& before) {
  ReferenceTallix calc;
  return RunAgain(calc, expression, hosts, before);
}

Host StandardHost() { return Host{.variables = {{"A", RealOf(100)}}}; }
Host HostWithoutHandler() { return Host{.has_handler = false, .variables = {}}; }
Host LazyHost() {
  return Host{.variables = {{"A", RealOf(100)}}, .accept_unknown_without_value = true};
}
Host NegativeAHost() { return Host{.variables = {{"A", RealOf(-5)}}}; }

std::string DescribeReal(Real r) {
  std::string out;
  for (const auto b : r.Bytes()) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x ", b);
    out += buf;
  }
  return out + "(" + FormatNumber(r, 20, '.') + ")";
}

// GoogleTest finds this by argument-dependent lookup and uses it to print an Outcome in a failed
// comparison.
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "\n  value:      " << DescribeReal(o.value) << "\n  events:     ";
  if (o.events.empty()) *os << "(none)";
  for (std::size_t i = 0; i < o.events.size(); ++i) {
    *os << (i == 0 ? "" : "\n              ") << Visible(o.events[i]);
  }
  *os << "\n  expression: '" << Visible(o.expression) << "'"
      << "\n  exception:  " << (o.exception.empty() ? "(none)" : o.exception)
      << "\n  error flag: " << (o.error_flag ? "set" : "clear")
      << "\n  last error: " << o.error_number << " '" << Visible(o.error_text) << "'\n";
  for (const std::string& step : o.steps) *os << "  step:       '" << Visible(step) << "'\n";
}

std::vector<std::string> WithoutMessages(std::vector<std::string> events) {
  // Matching the whole text is enough, since the hook records its entry without the flagged
  // suffix.
  std::erase(events, "messages");
  return events;
}

Outcome RunTallix(const std::string& expression, const Host& host,
                  const std::vector<std::string>& before, TallixRun how) {
  TTallix calc(nullptr);
  std::vector<std::string> steps;
  if (how.observe_steps) {
    calc.OnStep = [&steps](const std::string& text) { steps.push_back(text); };
  }
  // Switched before Run so that the earlier texts take the same path, and turned on again
  // afterwards because the setting outlives this calculator.
  detail::SetPlainPathEnabled(!how.rewrite_only);
  Outcome outcome = Run(calc, expression, host, before, steps);
  detail::SetPlainPathEnabled(true);
  // Run clears the steps before the last calculation but does not store them, so they are moved in
  // here.
  outcome.steps = std::move(steps);
  return outcome;
}

Outcome RunReference(const std::string& expression, const Host& host,
                     const std::vector<std::string>& before, bool observe_steps) {
  ReferenceTallix calc;
  std::vector<std::string> steps;
  if (observe_steps) {
    calc.OnStep = [&steps](const std::string& text) { steps.push_back(text); };
  }
  Outcome outcome = Run(calc, expression, host, before, steps);
  outcome.steps = std::move(steps);
  return outcome;
}

}  // namespace tallix::testing
