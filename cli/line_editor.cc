#include "cli/line_editor.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace tallix::cli {
namespace {

constexpr const char* kPrompt = "tallix> ";

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void RunPrompt(const std::function<void(std::string_view line)>& calculate) {
  // With the results going to a file, the prompt and the echo of the typed
  // line still belong on the terminal, not among the results.
  if (isatty(STDOUT_FILENO) == 0) rl_outstream = stderr;
  using_history();
  while (true) {
    const std::unique_ptr<char, FreeLine> line(readline(kPrompt));
    if (line == nullptr) break;  // end of input
    const std::string_view text(line.get());
    if (TrimBlanks(text) == "quit") break;
    if (!TrimBlanks(text).empty()) add_history(line.get());
    calculate(text);
  }
}

}  // namespace tallix::cli
