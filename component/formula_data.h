#ifndef TALLIX_COMPONENT_FORMULA_DATA_H_
#define TALLIX_COMPONENT_FORMULA_DATA_H_

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "component/plain/lean_program.h"
#include "component/plain/plain_program.h"
#include "tallix/evaluate.h"
#include "tallix/real.h"

namespace tallix::detail {

// What a Formula holds, shared by its copies; never changed once made, but
// for the plain program compiled at the first call that needs it.
struct FormulaData {
  // As given (translated for comma_decimal), for Evaluate; empty once the
  // text compiled (but with a steps observer or a cancel flag), which holds
  // it once: the program's text.
  std::string text;
  // Without blanks: Result::expression of a program run. Empty when it is
  // the program's text, then a '.' if `trailing_point`.
  std::string expression;
  bool expression_in_program = false;
  bool trailing_point = false;
  Options options;  // with both separators set
  // What every evaluation gives when a separator of the options is none.
  std::optional<CaughtException> invalid;
  std::vector<std::string> names;
  bool names_complete = true;
  bool compiled = false;
  // The program decoded for a run that shows nothing on its way, when it
  // can be (lean_program.h).
  std::optional<LeanProgram> lean;
  // Whether a run by position with every name given shows nothing on its
  // way for the options: no work bound, no cancel flag.
  bool silent_runs = false;
  // The work a run of the program that finishes counts (FinishedRunWork).
  std::uint64_t finished_work = 0;
  // The program's constant value (PlainProgram::constant).
  std::optional<Real> constant;

  // The plain program, for the runs that the lean one does not make: kept
  // from the start when every run needs it (no lean program, or a work
  // bound or a cancel flag), else compiled again from the text, once, by
  // the first call that needs it, so that a formula whose calls all take
  // the lean run holds one form of its program and one text.
  // Precondition: `compiled`.
  const PlainProgram& Plain() const;
  // The program's text (PlainProgram::text).
  const std::string& ProgramText() const { return plain_kept ? plain.text : program_text; }

  bool plain_kept = false;
  // The program's text while the plain program is not kept.
  std::string program_text;
  mutable std::once_flag plain_once;
  mutable PlainProgram plain;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_FORMULA_DATA_H_
