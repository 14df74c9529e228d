#ifndef TALLIX_REGIONAL_SETTINGS_H_
#define TALLIX_REGIONAL_SETTINGS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <optional>
#include <string>

#include "tallix/export.h"

namespace tallix {

// The user's number separators. The decimal separator is used only to show a
// final result to a person; the thousands separator is removed from an
// expression before it is calculated. Number text inside a calculation never
// depends on either.
struct RegionalSettings {
  char decimal_separator = '.';
  char thousands_separator = ',';
};

// Returns the separators in force: those of the user's LC_NUMERIC locale
// (from the environment, read once on first use, without changing the
// process locale), unless a host has set its own. An empty or multi-byte
// separator falls back to '.' and ','. Thread-safe.
TALLIX_EXPORT RegionalSettings CurrentRegionalSettings();

// Overrides the separators for the whole process. Thread-safe.
TALLIX_EXPORT void SetRegionalSettings(RegionalSettings settings);

// Reads the separators of the user's locale, as CurrentRegionalSettings does
// on first use; exposed for hosts that want to restore them.
TALLIX_EXPORT RegionalSettings UserRegionalSettings();

// Returns why `c` cannot be a thousands or decimal separator, or nullopt
// when it can: the calculator would read it as part of an expression, or it
// would break the one line of a result, or it is no ASCII character (a
// separator is one byte of text).
//   SeparatorError(',')  -> nullopt
//   SeparatorError('5')  -> "a digit"
//   SeparatorError('^')  -> "an operator"
//   SeparatorError(')')  -> "a parenthesis"
//   SeparatorError('e')  -> "part of a number's exponent"
//   SeparatorError('A')  -> "part of a number's exponent" (a '$' exponent's digit)
//   SeparatorError('\t') -> "a blank"
//   SeparatorError('\n') -> "a control character"
//   SeparatorError('\xe9') -> "not an ASCII character"
TALLIX_EXPORT std::optional<std::string> SeparatorError(char c);

// Makes CurrentRegionalSettings return `settings` on the calling thread while
// it lives, whatever the process-wide ones are; nested overrides restore the
// one before them. Lets one call choose its separators without changing them
// for other threads: a host that calculates for several users at once holds
// one around each Calculate.
class TALLIX_EXPORT ThreadRegionalSettings {
 public:
  explicit ThreadRegionalSettings(RegionalSettings settings);
  ~ThreadRegionalSettings();

  ThreadRegionalSettings(const ThreadRegionalSettings&) = delete;
  ThreadRegionalSettings& operator=(const ThreadRegionalSettings&) = delete;

 private:
  RegionalSettings settings_;
  const RegionalSettings* previous_;
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_REGIONAL_SETTINGS_H_
