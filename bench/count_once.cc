// Evaluates one corpus case N times with one evaluator, each "evaluate once"
// (make, set the text, supply A, evaluate, read, destroy), and checks every
// value. Run under callgrind by tools/count-instructions: the difference of
// two counts of evaluations is the cost of one, the program's start left out.
//
//   tallix_count_once EVALUATOR CASE COUNT
//
// EVALUATOR is a name from AllEvaluators() (tallix, fparser, ...), CASE a
// corpus name (short_3, mix_250, sum_1KB, nested_100, ...) or =TEXT, any
// text with A = 100, whose value is checked only to be one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus.h"
#include "evaluators.h"

int main(int argc, char** argv) {
  using namespace tallix::bench;
  if (argc != 4) {
    std::fprintf(stderr, "usage: tallix_count_once EVALUATOR CASE COUNT\n");
    return 2;
  }
  const std::string evaluator_name = argv[1];
  const std::string case_name = argv[2];
  const int count = std::atoi(argv[3]);
  Evaluator* evaluator = nullptr;
  const auto evaluators = AllEvaluators();
  for (const auto& e : evaluators) {
    if (e->Name() == evaluator_name) evaluator = e.get();
  }
  const Case* chosen = nullptr;
  const auto corpus = Corpus(false);
  for (const Case& c : corpus) {
    if (c.name == case_name) chosen = &c;
  }
  const bool any_text = case_name.starts_with('=');
  const Case given{case_name, "given", case_name.substr(1), 0};
  if (any_text) chosen = &given;
  if (evaluator == nullptr || chosen == nullptr || count < 0) {
    std::fprintf(stderr, "tallix_count_once: no evaluator %s or case %s\n", argv[1], argv[2]);
    return 2;
  }
  for (int i = 0; i < count; ++i) {
    const auto value = evaluator->EvaluateOnce(chosen->text);
    if (!value || (!any_text && !Matches(*value, chosen->expected))) {
      std::fprintf(stderr, "tallix_count_once: %s on %s gave %s\n", argv[1], argv[2],
                   value ? std::to_string(*value).c_str() : "an error");
      return 1;
    }
  }
  return 0;
}
