// Peak resident memory of one evaluation, Tallix beside fparser, on the 1 MB
// sum and on nesting 100,000 (with --short: 10 KB and 1,000). Each
// measurement runs in a fresh process (this program started again with
// --child), which builds the text, notes its peak resident size, evaluates
// once, checks the value and notes the peak again; a crash is reported, not
// passed on. One line per measurement:
//
//   memory <case> <evaluator> <chars> <peak KB before> <peak KB after> <status>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "evaluators.h"

namespace tallix::bench {
namespace {

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

Case Named(const std::string& name, bool short_mode) {
  if (name == "sum") return SumCase(short_mode ? 10'000 : 1'000'000);
  return NestedCase(short_mode ? 1000 : 100'000);
}

// In the fresh process: prints "<chars> <before> <after> <status>".
int Measure(const std::string& evaluator_name, const std::string& case_name, bool short_mode) {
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

void Run(const char* self, const std::string& evaluator, const std::string& case_name,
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
    std::printf("memory %s %s - - - crashed(%s)\n", Named(case_name, short_mode).name.c_str(),
                evaluator.c_str(), strsignal(WTERMSIG(status)));
    return;
  }
  if (n <= 0) {
    std::printf("memory %s %s - - - failed\n", Named(case_name, short_mode).name.c_str(),
                evaluator.c_str());
    return;
  }
  std::string text(line);
  const std::size_t space = text.find(' ');
  std::printf("memory %s %s %s", text.substr(0, space).c_str(), evaluator.c_str(),
              text.substr(space + 1).c_str());
}

}  // namespace
}  // namespace tallix::bench

int main(int argc, char** argv) {
  using namespace tallix::bench;
  bool short_mode = false;
  for (int i = 1; i < argc; ++i) short_mode = short_mode || std::strcmp(argv[i], "--short") == 0;
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
    return Measure(argv[2], argv[3], short_mode);
  for (const char* case_name : {"sum", "nested"}) {
    for (const char* evaluator : {"tallix", "fparser"}) {
      Run("/proc/self/exe", evaluator, case_name, short_mode);
    }
  }
}
