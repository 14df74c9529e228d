#include "cli/session.h"

#include <nlohmann/json.hpp>

#include "cli/json_text.h"

namespace tallix::cli {
namespace {

// The precision of the JSON "value": all the digits a Real carries.
constexpr int kFullPrecision = 20;

}  // namespace

Session::Session(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options),
      out_(out),
      err_(err),
      decimal_separator_(CurrentRegionalSettings().decimal_separator) {
  tallix_.MaxWork = options_.max_work;
  // Every name goes to the handler, so that an unknown one is refused with
  // error 3 rather than left for the final parse to call invalid.
  tallix_.OnGetVariable = [this](std::string VarName, Real& VarVal, bool& Accpt) {
    const auto found = options_.variables.find(VarName);
    Accpt = found != options_.variables.end();
    if (Accpt) VarVal = found->second;
    if (options_.json) {
      Event& event = events_.emplace_back();
      event.name = std::move(VarName);
      event.accepted = Accpt;
    }
  };
  tallix_.OnError = [this](int Errnum, std::string Errtext) {
    reported_ = true;
    if (options_.json) {
      Event& event = events_.emplace_back();
      event.is_error = true;
      event.number = Errnum;
      event.text = std::move(Errtext);
    } else {
      err_ << "tallix: error " << Errnum << ": " << Errtext << '\n' << std::flush;
    }
  };
  if (options_.steps) {
    tallix_.OnStep = [this](const std::string& Text) { out_ << "  " << Text << '\n'; };
  }
}

bool Session::Calculate(std::string_view expression) {
  events_.clear();
  reported_ = false;
  tallix_.Expression = std::string(expression);
  try {
    tallix_.Calculate();
  } catch (const Exception& e) {
    if (options_.json) {
      WriteJson(expression, &e);
    } else {
      err_ << "tallix: " << e.Message() << ".\n" << std::flush;
      out_ << FormatNumber(tallix_.Value(), options_.precision, decimal_separator_) << '\n'
           << std::flush;
    }
    return false;
  }
  if (options_.json) {
    WriteJson(expression, nullptr);
  } else {
    out_ << FormatNumber(tallix_.Value(), options_.precision, decimal_separator_) << '\n'
         << std::flush;
  }
  // A calculation can also stop without a report ('5*-'): it failed all the same.
  return !reported_ && !tallix_.ErrorFlag();
}

void Session::WriteJson(std::string_view expression, const Exception* exception) {
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (const Event& event : events_) {
    if (event.is_error) {
      events.push_back(
          {{"type", "error"}, {"number", event.number}, {"text", ToValidUtf8(event.text)}});
    } else {
      events.push_back(
          {{"type", "get"}, {"name", ToValidUtf8(event.name)}, {"accepted", event.accepted}});
    }
  }
  nlohmann::ordered_json record;
  record["expression"] = ToValidUtf8(expression);
  record["expression_after"] = ToValidUtf8(tallix_.Expression);
  record["events"] = std::move(events);
  record["value"] = FormatNumber(tallix_.Value(), kFullPrecision, '.');
  record["display"] = FormatNumber(tallix_.Value(), options_.precision, decimal_separator_);
  record["exception"] = nullptr;
  if (exception != nullptr) {
    record["exception"] = {{"type", exception->ClassName()},
                           {"message", ToValidUtf8(exception->Message())}};
  }
  out_ << record.dump() << '\n' << std::flush;
}

}  // namespace tallix::cli
