#ifndef TALLIX_BENCH_EVALUATORS_H_
#define TALLIX_BENCH_EVALUATORS_H_

// "Evaluate once" for Tallix and each peer: make the evaluator, set the text,
// supply A = 100, evaluate, read the value, destroy. The value, or nothing
// when the evaluator refused the text. And "compiled" for each: read the
// text once, evaluate it many times.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallix::bench {

class Evaluator {
 public:
  virtual ~Evaluator() = default;
  // A short lower-case name for benchmark names and the report.
  virtual std::string Name() const = 0;
  virtual std::optional<double> EvaluateOnce(const std::string& text) = 0;
};

// Tallix, fparser, GNU libmatheval, muparser with a new parser per text, and
// muparser with one parser that is given each new text.
std::vector<std::unique_ptr<Evaluator>> AllEvaluators();

// "Compiled": a text read once, then evaluated again and again with A
// written before each call.
class CompiledEvaluator {
 public:
  virtual ~CompiledEvaluator() = default;
  // A short lower-case name for benchmark names and the report.
  virtual std::string Name() const = 0;
  // Reads `text`, whose one variable is A, in place of the text before;
  // false when the evaluator refuses it.
  virtual bool Compile(const std::string& text) = 0;
  // Evaluates the text last compiled with A = a; nothing on an error.
  virtual std::optional<double> Evaluate(double a) = 0;
};

// Tallix's Calculate again on one instance (Expression unchanged, A answered
// by the handler), a tallix::Formula given A by position (Evaluate, and the
// value-only call Value), fparser Parse then
// Eval, muparser SetExpr then Eval, libmatheval evaluator_create then
// evaluator_evaluate.
std::vector<std::unique_ptr<CompiledEvaluator>> AllCompiledEvaluators();

}  // namespace tallix::bench

#endif  // TALLIX_BENCH_EVALUATORS_H_
