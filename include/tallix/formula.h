#ifndef TALLIX_FORMULA_H_
#define TALLIX_FORMULA_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallix/evaluate.h"
#include "tallix/export.h"
#include "tallix/real.h"

namespace tallix {

namespace detail {
struct FormulaData;
}

// A text compiled once and calculated many times, each time with the same
// result, bit for bit and report for report, as Evaluate(text, variables,
// options) with the same answers for its names.
//
//   const tallix::Formula f("A*2+B");
//   f.Names();                                   -> {"A", "B"}
//   f.Evaluate(std::vector{100.0, 1.0}).value    -> 201
//   f.Evaluate(std::vector{100.0}).reports       -> {{3, "Unrecognized Variable B"}}
//
// Evaluation does not change a Formula: one may be evaluated from many
// threads at once. Copies share the compiled program.
class TALLIX_EXPORT Formula {
 public:
  // Compiles `text` with `options`; the separators left unset are those in
  // force now (CurrentRegionalSettings), so later changes to the regional
  // settings do not change the formula, and Options::cancel stops every
  // evaluation once it is true, as in Evaluate. Never throws but
  // std::bad_alloc: a text that does not compile (see Compiled) is still a
  // Formula, calculated as Evaluate calculates it on every call, and with a
  // separator that cannot be one every evaluation fails as Evaluate does
  // (Result::exception is the std::invalid_argument), as it does for a text
  // that Options::comma_decimal refuses; a text it accepts is translated once
  // here.
  explicit Formula(std::string_view text, const Options& options = {});

  // Returns the names that stand in the text, in order of first appearance,
  // each once: the positions of the values that Evaluate takes. (A text
  // that does not compile may ask for names that the rewriting makes, such
  // as "1E" in "2*1E"; by position, those are refused.)
  const std::vector<std::string>& Names() const;

  // Returns whether the text compiled into a program; false for a text that
  // Evaluate calculates by rewriting it (see the README).
  bool Compiled() const;

  // Calculates with values[i] for Names()[i]; a name without a value is
  // refused (error 3), and a double beyond the Real range raises EOverflow
  // when its name is asked, as in Evaluate. Never throws. Result::text and
  // Result::expression are written only when `with_text` is true, and are
  // empty otherwise: a call that gives a value makes no text.
  Result Evaluate(std::span<const Real> values, bool with_text = false) const;
  Result Evaluate(std::span<const double> values, bool with_text = false) const;

  // Calculates asking `variables` for each name as Evaluate does, in the
  // same order and as often. Never throws: what the lookup throws is
  // returned in Result::exception.
  Result Evaluate(const Variables& variables, bool with_text = false) const;

 private:
  std::shared_ptr<const detail::FormulaData> data_;
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_FORMULA_H_
