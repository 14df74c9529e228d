#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "cli/help.h"
#include "cli/names.h"
#include "cli/quote.h"
#include "cli/utf8.h"
#include "tallix/exceptions.h"
#include "tallix/numbers.h"
#include "tallix/regional_settings.h"
#include "tallix/typed_numbers.h"
#include "tallix/version.h"

namespace tallix::cli {
namespace {

// One line for the error message: CLI11 and the user's own texts may hold
// line feeds, which would break the two-line shape of a usage error.
int UsageError(std::ostream& err, const std::string& message) {
  err << "tallix: " << QuoteForMessage(message) << "\nTry 'tallix --help' for more information.\n";
  return 2;
}

// Writes --help or --version; returns the exit status, 1 after a failed
// write, which it reports as the other outputs do.
int WriteInformation(std::ostream& out, std::ostream& err, const std::string& text) {
  out << text << std::flush;
  if (out) return 0;
  const int error_number = errno;
  err << "tallix: write error: " << std::strerror(error_number) << '\n';
  return 1;
}

// A CLI11 validator: empty when `text` is a whole number from 2 to 18.
std::string PrecisionError(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size() && value >= 2 && value <= 18) {
    return {};
  }
  return "'" + text + "' is not a whole number from 2 to 18";
}

// A CLI11 validator: empty when `text` is a whole number of threads that
// -j can start.
std::string JobsError(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size() && value <= kMaxJobs) return {};
  return "'" + text + "' is not a whole number of threads from 0 to " + std::to_string(kMaxJobs);
}

// A CLI11 validator: empty when `text` is a whole number (of `unit`).
CLI::Validator WholeNumber(const std::string& unit) {
  return CLI::Validator(
      [unit](const std::string& text) -> std::string {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) return {};
        return "'" + text + "' is not a whole number of " + unit;
      },
      "");
}

// Reads the one-character value of --thousands or --decimal; returns a usage
// error message, or nothing.
std::optional<std::string> ReadSeparator(const std::string& option, const std::string& text,
                                         std::optional<char>& separator) {
  // A separator is one byte of text, so one character outside ASCII is refused
  // for what it is rather than for its length.
  const bool one_character = !text.empty() && Utf8SequenceLength(text, 0) == text.size();
  if (text.size() != 1 && !one_character) {
    return option + " expects one character, not '" + text + "'";
  }
  if (auto what = SeparatorError(text[0])) {
    return option + " '" + text + "' cannot be a separator: it is " + *what;
  }
  separator = text[0];
  return std::nullopt;
}

// Reads NAME=VALUE into `variables`, VALUE typed as --comma-decimal reads
// numbers when `comma_decimal` is set; returns an error message, or nothing.
std::optional<std::string> AddDefinition(const std::string& definition, char thousands,
                                         bool comma_decimal,
                                         std::map<std::string, Real>& variables) {
  const std::size_t equals = definition.find('=');
  if (equals == std::string::npos) {
    return "-D expects NAME=VALUE, not '" + definition + "'";
  }
  const std::string name = definition.substr(0, equals);
  // Blanks around VALUE go, before it and after it alike, as an expression
  // loses its blanks.
  std::string value_text = definition.substr(equals + 1);
  const std::size_t first = value_text.find_first_not_of(' ');
  value_text = first == std::string::npos
                   ? std::string()
                   : value_text.substr(first, value_text.find_last_not_of(' ') - first + 1);
  if (name.empty()) return "-D '" + definition + "' has no NAME";
  if (auto why = UnreachableName(name, thousands)) {
    return "-D '" + name + "': no expression can ask for this name: " + *why;
  }
  if (comma_decimal) {
    TypedText typed = TranslateCommaDecimal(value_text);
    if (typed.error) return "-D " + name + ": " + *typed.error;
    value_text = std::move(typed.text);
  }
  Real value;
  int code = 0;
  try {
    ParseOperand(value_text, value, code);
  } catch (const Exception& e) {
    return "-D " + name + ": '" + value_text + "' is out of range (" + e.Message() + ")";
  }
  if (code != 0) return "-D " + name + ": '" + value_text + "' is not a number";
  variables[name] = value;
  return std::nullopt;
}

// An argument that starts with '-' and then a digit, '.' or '(' is an
// expression such as -2+3 or -(2+3)*4; no option is spelled that way.
bool IsNegativeExpression(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' &&
         ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.' || arg[1] == '(');
}

// CLI11 leaves every argument that is no option, and every unknown option, in
// order; "--" marks where options end. Sorts them into expressions, or
// returns the usage error for the first unknown option.
std::optional<std::string> TakeExpressions(const std::vector<std::string>& remaining,
                                           std::vector<std::string>& expressions) {
  bool options_ended = false;
  for (const std::string& arg : remaining) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (options_ended || arg.size() < 2 || arg[0] != '-' || IsNegativeExpression(arg)) {
      expressions.push_back(arg);
    } else {
      return "unknown option '" + arg + "' (put '--' before an expression that starts with '-')";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err) {
  CLI::App app(kHelpDescription, "tallix");
  app.formatter(MakeHelpFormatter());
  app.footer(kHelpFooter);
  app.allow_extras();  // the expressions; see TakeExpressions
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_version_flag("--version", std::string("tallix ") + TALLIX_VERSION_STRING,
                       "Print the version and exit");

  std::vector<std::string> definitions;
  std::string thousands;
  std::string decimal;
  app.add_option("-f,--file", options.files, "Read FILE, one expression per line ('-': stdin)")
      ->option_text("FILE")
      ->allow_extra_args(false);
  app.add_option("-D,--define", definitions, "Define the variable NAME (exact case); repeatable")
      ->option_text("NAME=VALUE")
      ->allow_extra_args(false);  // one NAME=VALUE per -D; what follows is an expression
  app.add_option("--thousands", thousands, "Thousands separator, removed from expressions")
      ->type_name("C");
  app.add_option("--decimal", decimal, "Decimal separator of the printed values")->type_name("C");
  app.add_flag("--comma-decimal", options.comma_decimal,
               "Read 1.234,5 as 1234.5 and print with ','");
  app.add_option("-p,--precision", options.precision, "Significant digits, 2 to 18 (default 12)")
      ->type_name("N")
      ->check(CLI::Validator(PrecisionError, ""));
  app.add_option("--max-work", options.max_work,
                 "Bound on each expression's work (error 7); 0: none")
      ->type_name("N")
      ->check(WholeNumber("work units"));
  app.add_option("--max-line", options.max_line,
                 "Refuse longer input lines (default 256 MiB); 0: none")
      ->type_name("BYTES")
      ->check(WholeNumber("bytes"));
  app.add_option("-j,--jobs", options.jobs, "Calculate lines on N threads (0: every core)")
      ->type_name("N")
      ->check(CLI::Validator(JobsError, ""))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // as make -j
  app.add_flag("--json", options.json, "Print one JSON object per line");
  app.add_flag("--steps", options.steps, "Print each rewrite, then the value; counts as work");
  bool no_definitions = false;
  app.add_flag("--no-definitions", no_definitions,
               "Take every line as an expression (no :=, ans, #)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return WriteInformation(out, err, app.help());
  } catch (const CLI::CallForVersion& e) {
    return WriteInformation(out, err, e.what() + std::string("\n"));
  } catch (const CLI::ParseError& e) {
    return UsageError(err, e.what());
  }
  if (options.json && options.steps) return UsageError(err, "--json excludes --steps");
  options.definitions = !no_definitions;
  if (auto message = TakeExpressions(app.remaining(), options.expressions)) {
    return UsageError(err, *message);
  }

  if (app.count("--thousands") > 0) {
    if (auto message = ReadSeparator("--thousands", thousands, options.thousands_separator)) {
      return UsageError(err, *message);
    }
  }
  if (app.count("--decimal") > 0) {
    if (auto message = ReadSeparator("--decimal", decimal, options.decimal_separator)) {
      return UsageError(err, *message);
    }
  }
  if (options.comma_decimal && options.thousands_separator) {
    return UsageError(err,
                      "--comma-decimal excludes --thousands: it reads '.' as the thousands "
                      "separator");
  }
  if (options.thousands_separator && options.thousands_separator == options.decimal_separator) {
    return UsageError(err, "--thousands and --decimal cannot both be '" + thousands + "'");
  }
  const char thousands_in_force =
      options.comma_decimal
          ? kNoThousandsSeparator
          : options.thousands_separator.value_or(CurrentRegionalSettings().thousands_separator);
  for (const std::string& definition : definitions) {
    if (auto message = AddDefinition(definition, thousands_in_force, options.comma_decimal,
                                     options.variables)) {
      return UsageError(err, *message);
    }
  }
  return std::nullopt;
}

}  // namespace tallix::cli
