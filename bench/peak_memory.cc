// Peak resident memory of one evaluation, Tallix beside fparser, on the 1 MB
// sum and on nesting 100,000 (with --short: 10 KB and 1,000), and Tallix
// alone on texts of about 1 MB (--short: 10 KB) that take its other paths:
// groups that keep their inside, groups around a failed one, exponent chains
// and factorials. Each measurement runs in a fresh process (this program
// started again with --child), which builds the text, notes its peak
// resident size, evaluates once, checks the outcome and notes the peak
// again; a crash is reported, not passed on. One line per measurement:
//
//   memory <case> <evaluator> <chars> <peak KB before> <peak KB after> <status>
//
// Then what stays (the heap's bytes in use, mallinfo2, before and after):
// a Formula of the 1 MB sum, and what a thread keeps once a TTallix that
// calculated the 1 MB sum and then a short text is gone, which must stay
// within kKeptBytesPerThread:
//
//   kept <case> <chars> <bytes> <status>
//
// The exit status is 1 when an outcome was wrong.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "component/plain/plain_program.h"
#include "corpus.h"
#include "evaluators.h"
#include "tallix/formula.h"
#include "tallix/tallix.h"

namespace tallix::bench {
namespace {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The bytes the heap holds for the program.
std::size_t BytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::string Repeat(const std::string& unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// A text for Tallix alone, with x = -2.5 and every other name refused, and
// what it must give: `value`, or a failure with at least `min_reports`
// reports.
struct TallixCase {
  std::string text;
  double value = 0;
  bool fails = false;
  std::size_t min_reports = 0;
};

// `n` repetitions of its shape, about 4 n characters.
TallixCase TallixOnly(const std::string& name, std::size_t n) {
  // Each "(x+)" keeps its inside ("x+" is no name the host knows), so from
  // the innermost group on the pass holds the frozen text: -2.5 n.
  if (name == "kept_groups") {
    return {Repeat("(x+", n) + std::string(n, ')'), -2.5 * static_cast<double>(n)};
  }
  // Every group around the refused B fails and reports.
  if (name == "failing_nested") {
    return {Repeat("(B+", n) + "1" + std::string(n, ')'), 0, true, n};
  }
  // Signs that read as exponent signs or operators by turns.
  if (name == "exponent_chain") {
    return {Repeat("(2E-", n) + "B" + std::string(n, ')'), 0, true, n};
  }
  // The compiled nesting at about 1 MB: n - 2.5.
  if (name == "nested_1MB") {
    return {Repeat("(1+", n) + "x" + std::string(n, ')'), static_cast<double>(n) - 2.5};
  }
  // Rewritten on the flat path: 6 n.
  return {Repeat("3!+", n) + "0", 6.0 * static_cast<double>(n)};
}

const char* const kTallixOnlyCases[] = {"nested_1MB", "kept_groups", "failing_nested",
                                        "exponent_chain", "factorials"};

// In the fresh process: prints "<case> <chars> <bytes> <status>" for what a Formula
// of the sum keeps, or for what the thread keeps after two calculations.
int MeasureKept(const std::string& case_name, bool short_mode) {
  const Case c = SumCase(short_mode ? 10'000 : 1'000'000);
  const std::size_t before = BytesInUse();
  bool right = false;
  std::size_t bytes = 0;
  if (case_name == "formula_sum") {
    const Formula formula(c.text);
    bytes = BytesInUse() - before;
    const std::array<double, 1> a = {100};
    const Result result = formula.Evaluate(a);
    right = formula.Compiled() && !result.failed && Matches(result.ToDouble(), c.expected);
  } else {
    {
      TTallix calc(nullptr);
      calc.OnGetVariable = [](const std::string& name, Real& value, bool& accepted) {
        accepted = name == "A";
        if (accepted) value = RealFromDouble(100);
      };
      calc.Expression = c.text;
      calc.Calculate();
      right = !calc.ErrorFlag() && Matches(calc.Value().ToDouble(), c.expected);
      calc.Expression = "A*2+1";
      calc.Calculate();
      right = right && !calc.ErrorFlag() && calc.Value().ToDouble() == 201;
    }
    bytes = BytesInUse() - before;
    right = right && bytes <= detail::kKeptBytesPerThread;
  }
  std::printf("%s %zu %zu %s\n", case_name.c_str(), c.text.size(), bytes, right ? "ok" : "wrong");
  return 0;
}

const char* const kKeptCases[] = {"formula_sum", "thread_after_sum"};

// In the fresh process: prints "<name> <chars> <before> <after> <status>".
int MeasureTallixOnly(const std::string& case_name, bool short_mode) {
  const TallixCase c = TallixOnly(case_name, short_mode ? 2'500 : 250'000);
  TTallix calc(nullptr);
  calc.OnGetVariable = [](const std::string& name, Real& value, bool& accepted) {
    accepted = name == "x";
    if (accepted) value = RealFromDouble(-2.5);
  };
  std::size_t reports = 0;
  calc.OnError = [&reports](int, std::string) { ++reports; };
  calc.Expression = c.text;
  const long before = PeakKilobytes();
  calc.Calculate();
  const long after = PeakKilobytes();
  const bool right = c.fails ? calc.ErrorFlag() && reports >= c.min_reports
                             : !calc.ErrorFlag() && calc.Value().ToDouble() == c.value;
  std::printf("%s %zu %ld %ld %s\n", case_name.c_str(), c.text.size(), before, after,
              right ? "ok" : "wrong");
  return 0;
}

Case Named(const std::string& name, bool short_mode) {
  if (name == "sum") return SumCase(short_mode ? 10'000 : 1'000'000);
  return NestedCase(short_mode ? 1000 : 100'000);
}

// In the fresh process: prints "<chars> <before> <after> <status>".
int Measure(const std::string& evaluator_name, const std::string& case_name, bool short_mode) {
  for (const char* name : kKeptCases) {
    if (case_name == name) return MeasureKept(case_name, short_mode);
  }
  for (const char* name : kTallixOnlyCases) {
    if (case_name == name) return MeasureTallixOnly(case_name, short_mode);
  }
  const Case c = Named(case_name, short_mode);
  for (const auto& evaluator : AllEvaluators()) {
    if (evaluator->Name() != evaluator_name) continue;
    const long before = PeakKilobytes();
    const std::optional<double> value = evaluator->EvaluateOnce(c.text);
    const long after = PeakKilobytes();
    const char* status = !value ? "refused" : Matches(*value, c.expected) ? "ok" : "wrong";
    std::printf("%s %zu %ld %ld %s\n", c.name.c_str(), c.text.size(), before, after, status);
    return 0;
  }
  return 1;
}

// The case's name as its measurement prints it.
std::string ShownName(const std::string& case_name, bool short_mode) {
  for (const char* name : kKeptCases) {
    if (case_name == name) return case_name;
  }
  for (const char* name : kTallixOnlyCases) {
    if (case_name == name) return case_name;
  }
  return Named(case_name, short_mode).name;
}

// Returns false when the outcome was wrong.
bool Run(const char* self, const std::string& evaluator, const std::string& case_name,
         bool short_mode) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) std::exit(1);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    std::vector<const char*> args = {self, "--child", evaluator.c_str(), case_name.c_str()};
    if (short_mode) args.push_back("--short");
    args.push_back(nullptr);
    execv(self, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  close(pipe_ends[1]);
  char line[256] = {};
  const ssize_t n = read(pipe_ends[0], line, sizeof line - 1);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    std::printf("memory %s %s - - - crashed(%s)\n", ShownName(case_name, short_mode).c_str(),
                evaluator.c_str(), strsignal(WTERMSIG(status)));
    return evaluator != "tallix";
  }
  if (n <= 0) {
    std::printf("memory %s %s - - - failed\n", ShownName(case_name, short_mode).c_str(),
                evaluator.c_str());
    return evaluator != "tallix";
  }
  std::string text(line);
  if (evaluator == "kept") {
    std::printf("kept %s", text.c_str());
    return text.find(" wrong") == std::string::npos;
  }
  const std::size_t space = text.find(' ');
  std::printf("memory %s %s %s", text.substr(0, space).c_str(), evaluator.c_str(),
              text.substr(space + 1).c_str());
  return text.find(" wrong") == std::string::npos;
}

}  // namespace
}  // namespace tallix::bench

int main(int argc, char** argv) {
  using namespace tallix::bench;
  bool short_mode = false;
  for (int i = 1; i < argc; ++i) short_mode = short_mode || std::strcmp(argv[i], "--short") == 0;
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
    return Measure(argv[2], argv[3], short_mode);
  bool right = true;
  for (const char* case_name : {"sum", "nested"}) {
    for (const char* evaluator : {"tallix", "fparser"}) {
      right = Run("/proc/self/exe", evaluator, case_name, short_mode) && right;
    }
  }
  for (const char* case_name : kTallixOnlyCases) {
    right = Run("/proc/self/exe", "tallix", case_name, short_mode) && right;
  }
  for (const char* case_name : kKeptCases) {
    right = Run("/proc/self/exe", "kept", case_name, short_mode) && right;
  }
  return right ? 0 : 1;
}
