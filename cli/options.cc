#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <string_view>

#include "tallix/exceptions.h"
#include "tallix/numbers.h"

namespace tallix::cli {
namespace {

constexpr const char* kDescription =
    "Calculates each EXPRESSION, or each line of standard input, and prints its value.";

// The reference part of --help: what an expression may hold, how it is read,
// what can go wrong and how the program ends.
constexpr const char* kFooter = R"(
Without EXPRESSION, tallix reads one expression per line from standard input
and answers each line at once; on a terminal it shows a prompt with line
editing and history ('quit' or Ctrl-D ends it). Put '--' before an
expression that starts with '-' and anything but a digit: tallix -- -A*2.

Expressions:
  Numbers are written 12, 1.5, .5, 2E10 or 2E$A (a hexadecimal exponent).
  Names are variables; only those given with -D are known. Blanks and the
  thousands separator are ignored. A number next to a parenthesised group
  multiplies it: 2(3+4) is 14.

Operators, highest precedence first; within a level, left to right:
  4  ^         power (2^3^2 is 64)
  3  * / % !   multiply, divide, remainder, factorial (postfix: 3!)
  2  + -       add, subtract
  1  = < >     compare, giving 1 or 0

Errors, reported as 'tallix: error N: TEXT' (the value is then 0):
  1  Divide by Zero
  2  Unbalanced parentheses
  3  Unrecognized Variable NAME
  4  Invalid expression, Invalid Expression
  5  Overflow
  6  Missing Operator
  7  Work limit exceeded (see --max-work)
The work of one expression is bounded (--max-work N, by default 100000000):
each name looked up and each error text counts its length plus one, each
operation and each parenthesised group one.
A number beyond the range of the 6-byte Real, or a remainder by zero, stops
the calculation with 'tallix: Floating point overflow.' or
'tallix: Division by zero.'.

Exit status: 0 when every expression was calculated, 1 when any reported an
error or stopped, 2 for a usage error.

Examples:
  tallix '2*(3+4)^2'                     98
  tallix -D A=100 'A*2' 'A/3'            200, 33.3333333333
  tallix -p 4 --decimal , 1/3            0,3333
  tallix --steps '2*(3+4)^2'             each rewrite, then 98
  tallix --json -- -2^2                  one JSON object per expression
  printf '1+2\n2^40\n' | tallix          3, 1.09951162778E12
)";

// One line for the error message: CLI11 and the user's own texts may hold
// line feeds, which would break the two-line shape of a usage error.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int UsageError(std::ostream& err, const std::string& message) {
  err << "tallix: " << OneLine(message) << "\nTry 'tallix --help' for more information.\n";
  return 2;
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

// A CLI11 validator: empty when `text` is a whole number of work units.
std::string MaxWorkError(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return {};
  return "'" + text + "' is not a whole number of work units";
}

std::optional<char> OneCharacter(const std::string& text) {
  if (text.size() != 1) return std::nullopt;
  return text[0];
}

// Reads NAME=VALUE into `variables`; returns an error message, or nothing.
std::optional<std::string> AddDefinition(const std::string& definition,
                                         std::map<std::string, Real>& variables) {
  const std::size_t equals = definition.find('=');
  if (equals == std::string::npos) {
    return "-D expects NAME=VALUE, not '" + definition + "'";
  }
  const std::string name = definition.substr(0, equals);
  const std::string value_text = definition.substr(equals + 1);
  if (name.empty()) return "-D '" + definition + "' has no NAME";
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

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err) {
  CLI::App app(kDescription, "tallix");
  app.footer(kFooter);
  app.get_formatter()->column_width(28);
  app.set_version_flag("--version", std::string("tallix ") + TALLIX_VERSION,
                       "Print the version and exit");

  std::vector<std::string> definitions;
  std::string thousands;
  std::string decimal;
  app.add_option("-D,--define", definitions, "Supply variable NAME (exact case); repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);  // one NAME=VALUE per -D; what follows is an expression
  app.add_option("--thousands", thousands, "Thousands separator (default: the locale's)")
      ->type_name("C");
  app.add_option("--decimal", decimal, "Decimal separator of values (default: the locale's)")
      ->type_name("C");
  app.add_option("-p,--precision", options.precision, "Significant digits, 2 to 18 (default 12)")
      ->type_name("N")
      ->check(CLI::Validator(PrecisionError, ""));
  app.add_option("--max-work", options.max_work,
                 "Bound on the work of each expression (error 7); 0: none")
      ->type_name("N")
      ->check(CLI::Validator(MaxWorkError, ""));
  CLI::Option* json =
      app.add_flag("--json", options.json, "Print one JSON object per expression, with events");
  app.add_flag("--steps", options.steps, "Print the text after each rewrite, then the value")
      ->excludes(json);
  app.add_option("EXPRESSION", options.expressions, "Expressions to calculate, in order")
      ->type_name("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help() << std::flush;
    return out ? 0 : 1;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << '\n' << std::flush;
    return out ? 0 : 1;
  } catch (const CLI::ExtrasError&) {
    // CLI11 takes every argument that starts with '-' for an option; a
    // negative expression is the likely intent, so say how to pass one.
    for (const std::string& extra : app.remaining()) {
      if (extra.size() > 1 && extra[0] == '-') {
        return UsageError(err, "unknown option '" + extra +
                                   "' (put '--' before an expression that starts with '-')");
      }
    }
    return UsageError(err, "unexpected argument '" + app.remaining().front() + "'");
  } catch (const CLI::ParseError& e) {
    return UsageError(err, e.what());
  }

  if (app.count("--thousands") > 0) {
    options.thousands_separator = OneCharacter(thousands);
    if (!options.thousands_separator) {
      return UsageError(err, "--thousands expects one character, not '" + thousands + "'");
    }
  }
  if (app.count("--decimal") > 0) {
    options.decimal_separator = OneCharacter(decimal);
    if (!options.decimal_separator) {
      return UsageError(err, "--decimal expects one character, not '" + decimal + "'");
    }
  }
  for (const std::string& definition : definitions) {
    if (auto message = AddDefinition(definition, options.variables)) {
      return UsageError(err, *message);
    }
  }
  return std::nullopt;
}

}  // namespace tallix::cli
