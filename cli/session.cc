/*
 * Turns each line it is given into one result line on the sink, apart from comments, which give
 * nothing, and lines that have to wait for their turn. Calculate notes where the line comes from,
 * CalculateWhole sends it to Define or straight to Run, and WriteResult prints what came of it.
 * While the calculator works, the handlers set up by the constructor look up names and gather
 * events_, reported_ and asked_ans_, which Run resets or reads and WriteResult turns into JSON.
 * Values pass from line to line through the shared Definitions.
 */
#include "cli/session.h"

#include <iostream>
#include <new>
#include <nlohmann/json.hpp>
#include <span>

#include "cli/json_text.h"
#include "cli/names.h"
#include "cli/quote.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/typed_numbers.h"

namespace tallix::cli {
namespace {

// The precision of the JSON "value": all the digits a Real carries.
constexpr int kFullPrecision = 20;

constexpr std::string_view kDefine = ":=";
constexpr std::string_view kAns = "ans";
constexpr char kComment = '#';
constexpr std::string_view kBeyondMemory = "the line is too long for the memory available";

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void DirectSink::Result(std::string_view line) { out_.WriteLine(line); }

void DirectSink::Report(std::string_view message) {
  // The order of the two streams rests on this flush. When it throws WriteError, the message is
  // not written either.
  out_.Flush();
  std::cerr << message << std::flush;
}

std::string Where::Text() const {
  if (number == 0) return std::string(name);
  return std::string(name) + separator + std::to_string(number);
}

// The separators are read once here, so a later change of the regional settings does not reach
// this session. The handlers hold `this`, so the session must stay where it was built.
Session::Session(const Options& options, Definitions& definitions, Sink& sink, bool ahead)
    : options_(options),
      definitions_(definitions),
      sink_(sink),
      ahead_(ahead),
      decimal_separator_(CurrentRegionalSettings().decimal_separator),
      thousands_separator_(CurrentRegionalSettings().thousands_separator) {
  // Every name goes to the handler, so that an unknown one is refused with
  // error 3 rather than left for the final parse to call invalid.
  tallix_.OnGetVariable = [this](std::string VarName, Real& VarVal, bool& Accpt) {
    const std::map<std::string, Real>& variables = definitions_.variables;
    Accpt = false;
    // The defined names are searched first, so an entry called ans among them would hide the last
    // value.
    if (const auto found = variables.find(VarName); found != variables.end()) {
      Accpt = true;
      VarVal = found->second;
    } else if (options_.definitions && VarName == kAns) {
      if (ahead_) {
        // The value is a line's that may not be calculated yet: this line
        // goes again in its turn, and what it does now is dropped.
        asked_ans_ = true;
        tallix_.Cancel();
      } else if (definitions_.ans) {
        // Until a line has succeeded ans holds nothing, and the name is refused like an unknown
        // one.
        Accpt = true;
        VarVal = *definitions_.ans;
      }
    }
    // Recorded after the decision, so that refused names are listed too. The name is moved only
    // here, after its last use.
    if (options_.json) {
      Event& event = events_.emplace_back();
      event.name = std::move(VarName);
      event.accepted = Accpt;
    }
  };
  tallix_.OnError = [this](int Errnum, std::string Errtext) {
    // Set in both modes: Run counts the line as failed by it and tells a reported stop from a
    // silent one.
    reported_ = true;
    if (options_.json) {
      Event& event = events_.emplace_back();
      event.is_error = true;
      event.number = Errnum;
      event.text = std::move(Errtext);
    } else {
      Report("error " + std::to_string(Errnum) + ": " + Errtext);
    }
  };
  if (options_.steps) {
    tallix_.OnStep = [this](const std::string& Text) { ShowStep(Text); };
  }
}

LineResult Session::Calculate(std::string_view line, const Where& where) {
  // Report reads this pointer, so it is set before anything can fail.
  where_ = &where;
  asked_ans_ = false;
  try {
    return CalculateWhole(line);
  } catch (const std::bad_alloc&) {
    // Whatever the calculation held is freed by now; its texts can be long.
    std::string().swap(tallix_.Expression);
    // Swapping with an empty container gives the storage back, where clear() would keep the
    // capacity and leave less for the answer below.
    std::vector<Event>().swap(events_);
    return FailUnreadLine(where, kBeyondMemory);
  }
}

// Leaves ans and the defined names as they were. The "0" still goes out in plain mode, so that
// this line has its result like the others.
LineResult Session::FailUnreadLine(const Where& where, std::string_view reason) {
  where_ = &where;
  if (!options_.json) {
    Report(reason);
    WriteLine("0");
    return LineResult::Failed();
  }
  // The keys every expression's record has in WriteResult, with null where the texts would stand,
  // so that a reader finds the same fields.
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["expression"] = nullptr;
  record["expression_after"] = nullptr;
  record["events"] = nlohmann::ordered_json::array();
  record["value"] = "0";
  record["display"] = "0";
  record["exception"] = nullptr;
  PutText(record, "refused", reason);
  WriteLine(record.dump());
  return LineResult::Failed();
}

bool Session::IsDefinition(std::string_view line) const {
  return options_.definitions && line.find(kDefine) != std::string_view::npos;
}

// Only the first character that is no blank or tab counts: "  # x" is a comment, "2 # x" is not.
// An empty or blank line is none either and gets calculated.
bool Session::IsComment(std::string_view line) const {
  if (!options_.definitions) return false;
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == kComment;
}

LineResult Session::CalculateWhole(std::string_view line) {
  // ':' is a name character, so "a:=5" also reads as the comparison of the
  // name "a:" with 5; the definition wins, and --no-definitions gives it up.
  if (IsDefinition(line)) {
    // Handed back before anything is calculated or reported, since a definition changes the names
    // that other lines see.
    if (ahead_) return LineResult::InTurn();
    // The first := splits the line: "a := b := 2" defines "a" and leaves "b := 2" as its
    // expression.
    const std::size_t define = line.find(kDefine);
    // The expression as the calculator reads it: the blanks around it go.
    return Define(TrimBlanks(line.substr(0, define)),
                  TrimBlanks(line.substr(define + kDefine.size())));
  }
  const Outcome outcome = Run(line);
  // The outcome is dropped unwritten; the line gets its result when it is calculated again in
  // order.
  if (asked_ans_) return LineResult::InTurn();
  WriteResult(line, outcome);
  return Answer(outcome);
}

LineResult Session::CalculateInputLine(std::string_view line, const Where& where) {
  // Counts as calculated but carries no value, so ans stays what it was.
  if (IsComment(line)) return LineResult{};
  return Calculate(line, where);
}

LineResult Session::Answer(const Outcome& outcome) const {
  LineResult result;
  result.calculated = !outcome.failed;
  if (!outcome.failed) result.value = outcome.value;
  return result;
}

LineResult Session::Define(std::string_view name, std::string_view expression) {
  std::optional<std::string> why = UnreachableName(name, thousands_separator_);
  // What the calculator would read: an empty text, whose value 0 no one meant.
  if (!why && expression.find_first_not_of(std::string{' ', thousands_separator_}) ==
                  std::string_view::npos) {
    // The set searched holds two characters, the blank and the thousands separator. With ',' as
    // the separator, "x := , ," is refused here.
    why = "nothing to define";
  }
  if (why) {
    const std::string refusal = "cannot define '" + std::string(name) + "': " + *why;
    if (!options_.json) Report(refusal);
    // Run has not been called for this line, so the events of the line before would otherwise
    // appear in its JSON record.
    events_.clear();
    Outcome refused;
    refused.failed = true;
    WriteResult(expression, refused, name, refusal);
    return LineResult::Failed();
  }
  const Outcome outcome = Run(expression);
  // Stored only after the calculation, so the expression still sees the old value: after "a := 1",
  // "a := a+1" makes a 2. A failed line leaves the old value in place.
  if (!outcome.failed) definitions_.variables[std::string(name)] = outcome.value;
  WriteResult(expression, outcome, name);
  return Answer(outcome);
}

// Calculates one text and gathers its outcome without writing the result. Exceptions of the
// calculator's type end here as part of the outcome; others, such as bad_alloc, go on to
// Calculate.
Session::Outcome Session::Run(std::string_view expression) {
  events_.clear();
  reported_ = false;
  tallix_.MaxWork = options_.max_work;
  Outcome outcome;
  if (options_.comma_decimal) {
    TypedText typed = TranslateCommaDecimal(expression);
    if (typed.error) {
      if (!options_.json) Report(*typed.error);
      outcome.failed = true;
      // Returns before Expression is assigned, so the calculator still holds an earlier text;
      // WriteResult allows for that.
      outcome.refused = std::move(typed.error);
      return outcome;
    }
    tallix_.Expression = std::move(typed.text);
  } else {
    tallix_.Expression.assign(expression);
  }
  try {
    tallix_.Calculate();
  } catch (const Exception& e) {
    outcome.exception = Raised{e.ClassName(), e.Message()};
  }
  // A calculation can fail by an error report, by the calculator's flag alone or by an exception,
  // so all three are asked.
  outcome.failed = reported_ || tallix_.ErrorFlag() || outcome.exception;
  outcome.stopped_unreported = outcome.failed && !reported_ && !outcome.exception;
  // Comes before the value is taken, because a calculation that lacked ans has no result to keep
  // or report.
  if (asked_ans_) return outcome;
  if (!outcome.failed) {
    outcome.value = tallix_.Value();
    // Definitions pass here too: "x := 2+3" sets both x and ans to 5. A failed line keeps the ans
    // before it.
    if (!ahead_) definitions_.ans = outcome.value;
  }
  if (!options_.json) {
    if (outcome.exception) Report(outcome.exception->message + ".");
    if (outcome.stopped_unreported) Report("the calculation stopped without a report");
  }
  return outcome;
}

void Session::Report(std::string_view message) {
  std::string text = "tallix: ";
  if (where_ != nullptr && !where_->name.empty()) text += QuoteForMessage(where_->Text()) + ": ";
  text += QuoteForMessage(message);
  // Added after the quoting, which would turn it into \012. A line feed inside the message does
  // become \012, so each report stays on one line.
  text += '\n';
  sink_.Report(text);
}

void Session::WriteResult(std::string_view expression, const Outcome& outcome,
                          std::optional<std::string_view> defined_name,
                          std::optional<std::string_view> refusal) {
  const Real value = outcome.value;
  // A reason given by Define comes first. The view points into `outcome`, which outlives this
  // call.
  if (!refusal && outcome.refused) refusal = *outcome.refused;
  if (!options_.json) {
    char text[kMaxNumberTextLength];
    const std::size_t length =
        FormatNumber(value, options_.precision, decimal_separator_, std::span(text));
    WriteLine(std::string_view(text, length));
    return;
  }
  // ordered_json keeps the keys in the order they are added, where the plain json type would sort
  // them.
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  if (defined_name) PutText(record, "define", *defined_name);
  PutText(record, "expression", expression);
  // After a refusal the calculator was never given this text, so its Expression belongs to an
  // earlier line; the typed text stands in for it.
  PutText(record, "expression_after", refusal ? expression : tallix_.Expression);
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const Event& event : events_) {
    nlohmann::ordered_json& entry = events.emplace_back(nlohmann::ordered_json::object());
    if (event.is_error) {
      entry["type"] = "error";
      entry["number"] = event.number;
      PutText(entry, "text", event.text);
    } else {
      entry["type"] = "get";
      PutText(entry, "name", event.name);
      entry["accepted"] = event.accepted;
    }
  }
  record["events"] = std::move(events);
  // "value" has '.' whatever the settings, so that a program can read it, while "display" is the
  // text that plain mode prints.
  record["value"] = FormatNumber(value, kFullPrecision, '.');
  record["display"] = FormatNumber(value, options_.precision, decimal_separator_);
  record["exception"] = nullptr;
  if (outcome.exception) {
    nlohmann::ordered_json exception = nlohmann::ordered_json::object();
    exception["type"] = outcome.exception->type;
    PutText(exception, "message", outcome.exception->message);
    record["exception"] = std::move(exception);
  }
  if (outcome.stopped_unreported) record["stopped_without_report"] = true;
  if (refusal) PutText(record, "refused", *refusal);
  WriteLine(record.dump());
}

void Session::ShowStep(const std::string& text) {
  // The calculator counts each step toward the bound before it shows it.
  WriteLine("  " + text);
}

void Session::WriteLine(std::string_view text) { sink_.Result(text); }

}  // namespace tallix::cli
