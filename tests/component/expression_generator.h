#ifndef TESTS_COMPONENT_EXPRESSION_GENERATOR_H_
#define TESTS_COMPONENT_EXPRESSION_GENERATOR_H_

#include <cstdint>
#include <random>
#include <string>

#include "tests/component/recording_host.h"

namespace tallix::testing {

// One generated case: an expression, the host that answers it, and now and
// then an expression calculated first on the same instance.
struct GeneratedCase {
  std::string expression;
  std::string before;  // empty: none
  Host host;
  std::string host_name;
};

// Builds expressions that exercise every rule of the calculator: operators
// of every level, typed signs and sign runs (also before an operator in a
// group, which then holds no value), numbers with exponents ('E-',
// 'E+', 'E$'), decimals, names the host accepts and refuses, groups nested,
// empty and out of order, factorials, divisions by zero, overflows, blanks,
// thousands separators, trailing operators and points. Most are short; a
// few are long. The same (seed, index) always gives the same case.
class ExpressionGenerator {
 public:
  GeneratedCase Make(std::uint64_t seed, std::uint64_t index);
  // A group that fails, inside several more, each with a few units before
  // and after it: the shape in which every later group is reduced after an
  // error, with the exponent signs, comparison signs and leading signs that
  // meet where a kept inside joins the text around it.
  GeneratedCase MakeNestedAfterError(std::uint64_t seed, std::uint64_t index);
  // Mostly the plain shape that the calculator reduces on values rather
  // than text: single operators between numbers, names and groups, signs
  // only at the start of a text or group or after '*', '/', '^', '%', and
  // the implicit '*' beside groups; now and then a sign run, which folds
  // into that shape or out of it.
  GeneratedCase MakePlain(std::uint64_t seed, std::uint64_t index);

 private:
  std::string Expression(int depth, int terms);
  std::string Operand(int depth);
  std::string Number();
  std::string Name();
  std::string Operator();
  std::string SignRun();
  void Disturb(std::string& s);
  std::string Piece();
  std::string PlainExpression(int depth, int terms);
  std::string PlainOperand(int depth);

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }
  template <std::size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

  std::mt19937_64 rng_;
};

}  // namespace tallix::testing

#endif  // TESTS_COMPONENT_EXPRESSION_GENERATOR_H_
