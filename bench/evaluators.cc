#include "evaluators.h"

#include <matheval.h>
#include <muParser.h>

#include <exception>
#include <fparser.hh>
#include <string>
#include <vector>

#include "tallix/tallix.h"

namespace tallix::bench {
namespace {

constexpr double kA = 100;

class TallixEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "tallix"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    try {
      TTallix calc(nullptr);
      calc.OnGetVariable = [](const std::string& name, Real& value, bool& accepted) {
        accepted = name == "A";
        if (accepted) value = RealFromDouble(kA);
      };
      calc.Expression = text;
      calc.Calculate();
      if (calc.ErrorFlag()) return std::nullopt;
      return calc.Value().ToDouble();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
};

class FparserEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "fparser"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    FunctionParser parser;
    if (parser.Parse(text, "A") >= 0) return std::nullopt;
    const double value = parser.Eval(&kA);
    if (parser.EvalError() != 0) return std::nullopt;
    return value;
  }
};

class MathevalEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "libmatheval"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    std::vector<char> copy(text.begin(), text.end());  // the API takes a char*
    copy.push_back('\0');
    void* f = evaluator_create(copy.data());
    if (f == nullptr) return std::nullopt;
    char name[] = "A";
    char* names[] = {name};
    double values[] = {kA};
    const double value = evaluator_evaluate(f, 1, names, values);
    evaluator_destroy(f);
    return value;
  }
};

class MuparserNewEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "muparser_new"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    try {
      mu::Parser parser;
      double a = kA;
      parser.DefineVar("A", &a);
      parser.SetExpr(text);
      return parser.Eval();
    } catch (const mu::Parser::exception_type&) {
      return std::nullopt;
    }
  }
};

// One parser for every text: only setting the text, evaluating and reading
// are timed; making the parser is not.
class MuparserReusedEvaluator : public Evaluator {
 public:
  MuparserReusedEvaluator() { parser_.DefineVar("A", &a_); }
  std::string Name() const override { return "muparser_reused"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    try {
      parser_.SetExpr(text);
      return parser_.Eval();
    } catch (const mu::Parser::exception_type&) {
      return std::nullopt;
    }
  }

 private:
  double a_ = kA;
  mu::Parser parser_;
};

}  // namespace

std::vector<std::unique_ptr<Evaluator>> AllEvaluators() {
  std::vector<std::unique_ptr<Evaluator>> all;
  all.push_back(std::make_unique<TallixEvaluator>());
  all.push_back(std::make_unique<FparserEvaluator>());
  all.push_back(std::make_unique<MathevalEvaluator>());
  all.push_back(std::make_unique<MuparserNewEvaluator>());
  all.push_back(std::make_unique<MuparserReusedEvaluator>());
  return all;
}

}  // namespace tallix::bench
