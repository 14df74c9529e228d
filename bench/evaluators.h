#ifndef TALLIX_BENCH_EVALUATORS_H_
#define TALLIX_BENCH_EVALUATORS_H_

// "Evaluate once" for Tallix and each peer: make the evaluator, set the text,
// supply A = 100, evaluate, read the value, destroy. The value, or nothing
// when the evaluator refused the text.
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

}  // namespace tallix::bench

#endif  // TALLIX_BENCH_EVALUATORS_H_
