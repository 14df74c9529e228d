/*
 * Puts Tallix, fparser, libmatheval and muParser behind two common interfaces, so that a caller
 * can run the same text through each of them in one loop. An Evaluator does the whole job in each
 * call, with A fixed at 100, while a CompiledEvaluator takes the text once in Compile and then
 * only a new A in each Evaluate. A CompiledEvaluator needs a Compile that returned true before its
 * first Evaluate. Refused texts and reported errors come back as nullopt or false, with each
 * library's own way of signalling them translated here. The two functions at the end build the
 * lists that callers choose from.
 */
#include "evaluators.h"

#include <matheval.h>
#include <muParser.h>

#include <exception>
#include <fparser.hh>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tallix/formula.h"
#include "tallix/tallix.h"

namespace tallix::bench {
namespace {

// The corpus states its expected values for this A: "A*2+1" must give 201, so another value here
// would make such cases fail their check.
constexpr double kA = 100;

class TallixEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "tallix"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    try {
      TTallix calc(nullptr);
      calc.OnGetVariable = [](const std::string& name, Real& value, bool& accepted) {
        // Any name but A is refused, so a text that uses one ends with ErrorFlag set and gives
        // nullopt below.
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
    // Parse returns -1 on success and otherwise the position of the error, so 0 is already a
    // refusal.
    if (parser.Parse(text, "A") >= 0) return std::nullopt;
    const double value = parser.Eval(&kA);
    // Eval returns 0 when it fails, as on a division by zero; only EvalError tells that from a
    // true 0.
    if (parser.EvalError() != 0) return std::nullopt;
    return value;
  }
};

class MathevalEvaluator : public Evaluator {
 public:
  std::string Name() const override { return "libmatheval"; }
  std::optional<double> EvaluateOnce(const std::string& text) override {
    std::vector<char> copy(text.begin(), text.end());  // the API takes a char*
    // The range copied above has no terminator, and evaluator_create reads up to one.
    copy.push_back('\0');
    void* f = evaluator_create(copy.data());
    if (f == nullptr) return std::nullopt;
    // The names are passed as char**, so the name needs a writable array; a string literal does
    // not convert to char*.
    char name[] = "A";
    char* names[] = {name};
    double values[] = {kA};
    const double value = evaluator_evaluate(f, 1, names, values);
    // The handle belongs to this call and is released once the value has been read.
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
      // The parser keeps the address of a, not its value, so a has to live until Eval has
      // returned.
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
  // The parser holds the address of this object's a_, so the object must stay where it was built;
  // the list keeps it behind a unique_ptr.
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

class TallixAgainEvaluator : public CompiledEvaluator {
 public:
  TallixAgainEvaluator() : calc_(nullptr) {
    // The lookup reads a_ when Calculate asks for A, so a new value reaches it without touching
    // Expression.
    calc_.OnGetVariable = [this](const std::string& name, Real& value, bool& accepted) {
      accepted = name == "A";
      if (accepted) value = RealFromDouble(a_);
    };
  }
  std::string Name() const override { return "tallix_again"; }
  bool Compile(const std::string& text) override {
    calc_.Expression = text;
    // Nothing is parsed yet: a bad text passes here and shows up as nullopt from Evaluate.
    return true;
  }
  std::optional<double> Evaluate(double a) override {
    a_ = a;
    try {
      calc_.Calculate();
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (calc_.ErrorFlag()) return std::nullopt;
    return calc_.Value().ToDouble();
  }

 private:
  double a_ = kA;
  TTallix calc_;
};

// The explicit handle: values by position, no text written.
class TallixFormulaEvaluator : public CompiledEvaluator {
 public:
  std::string Name() const override { return "tallix_formula"; }
  bool Compile(const std::string& text) override {
    formula_.emplace(text);
    const std::vector<std::string>& names = formula_->Names();
    // Evaluate has one value to give, so "1+2" and "A*2" pass, while "A*B", with two names, is
    // turned down.
    return names.empty() || (names.size() == 1 && names[0] == "A");
  }
  std::optional<double> Evaluate(double a) override {
    // The span's length follows the names: 0 for "1+2", 1 for "A*2". Compile's check keeps it from
    // reaching past the single a.
    const Result r = formula_->Evaluate(std::span<const double>(&a, formula_->Names().size()));
    if (r.failed) return std::nullopt;
    return r.ToDouble();
  }

 private:
  std::optional<Formula> formula_;
};

// A Formula's value-only call, given A by position.
class TallixValueEvaluator : public CompiledEvaluator {
 public:
  std::string Name() const override { return "tallix_value"; }
  bool Compile(const std::string& text) override {
    formula_.emplace(text);
    const std::vector<std::string>& names = formula_->Names();
    return names.empty() || (names.size() == 1 && names[0] == "A");
  }
  std::optional<double> Evaluate(double a) override {
    // Only the plain double and a status come back here, so no conversion from a Real is needed.
    const ValueResult r = formula_->Value(std::span<const double>(&a, formula_->Names().size()));
    if (r.Failed()) return std::nullopt;
    return r.value;
  }

 private:
  std::optional<Formula> formula_;
};

class FparserCompiledEvaluator : public CompiledEvaluator {
 public:
  std::string Name() const override { return "fparser"; }
  bool Compile(const std::string& text) override { return parser_.Parse(text, "A") < 0; }
  std::optional<double> Evaluate(double a) override {
    a_ = a;
    const double value = parser_.Eval(&a_);
    if (parser_.EvalError() != 0) return std::nullopt;
    return value;
  }

 private:
  double a_ = kA;
  FunctionParser parser_;
};

class MuparserCompiledEvaluator : public CompiledEvaluator {
 public:
  MuparserCompiledEvaluator() { parser_.DefineVar("A", &a_); }
  std::string Name() const override { return "muparser"; }
  bool Compile(const std::string& text) override {
    try {
      parser_.SetExpr(text);
      // Evaluating here also brings a syntax error out as false from Compile and keeps the parsing
      // out of the first Evaluate.
      parser_.Eval();  // muparser reads the text at its first evaluation
      return true;
    } catch (const mu::Parser::exception_type&) {
      return false;
    }
  }
  std::optional<double> Evaluate(double a) override {
    // The parser reads A through the pointer given to DefineVar, so this store is enough and the
    // parsed text is kept.
    a_ = a;
    try {
      return parser_.Eval();
    } catch (const mu::Parser::exception_type&) {
      return std::nullopt;
    }
  }

 private:
  double a_ = kA;
  mu::Parser parser_;
};

class MathevalCompiledEvaluator : public CompiledEvaluator {
 public:
  MathevalCompiledEvaluator() = default;
  // A copy would hold the same handle and destroy it a second time, and its names_ would point
  // into the other object.
  MathevalCompiledEvaluator(const MathevalCompiledEvaluator&) = delete;
  MathevalCompiledEvaluator& operator=(const MathevalCompiledEvaluator&) = delete;
  ~MathevalCompiledEvaluator() override {
    if (f_ != nullptr) evaluator_destroy(f_);
  }
  std::string Name() const override { return "libmatheval"; }
  bool Compile(const std::string& text) override {
    // Releases the handle of an earlier Compile, which the assignment below would otherwise leak.
    if (f_ != nullptr) evaluator_destroy(f_);
    std::vector<char> copy(text.begin(), text.end());  // the API takes a char*
    copy.push_back('\0');
    f_ = evaluator_create(copy.data());
    return f_ != nullptr;
  }
  std::optional<double> Evaluate(double a) override {
    values_[0] = a;
    return evaluator_evaluate(f_, 1, names_, values_);
  }

 private:
  void* f_ = nullptr;
  char name_[2] = "A";
  // Runs parallel to values_, one entry each, matching the count of 1 passed in Evaluate; as
  // members they need no rebuilding per call.
  char* names_[1] = {name_};
  double values_[1] = {kA};
};

}  // namespace

// Names are distinct within this list, but "fparser" and "libmatheval" also occur in
// AllEvaluators, so a name identifies an evaluator only together with its list.
std::vector<std::unique_ptr<CompiledEvaluator>> AllCompiledEvaluators() {
  std::vector<std::unique_ptr<CompiledEvaluator>> all;
  all.push_back(std::make_unique<TallixAgainEvaluator>());
  all.push_back(std::make_unique<TallixFormulaEvaluator>());
  all.push_back(std::make_unique<TallixValueEvaluator>());
  all.push_back(std::make_unique<FparserCompiledEvaluator>());
  all.push_back(std::make_unique<MuparserCompiledEvaluator>());
  all.push_back(std::make_unique<MathevalCompiledEvaluator>());
  return all;
}

// The returned vector owns the evaluators: a raw pointer picked from it, as the counting program
// does by Name, is valid only while the vector lives.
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
