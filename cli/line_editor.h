#ifndef TALLIX_CLI_LINE_EDITOR_H_
#define TALLIX_CLI_LINE_EDITOR_H_

#include <functional>
#include <string_view>

namespace tallix::cli {

// Reads lines from the terminal at a prompt, with line editing and history,
// and hands each to `calculate`, until end of input (Ctrl-D on an empty line)
// or a line that is "quit". Standard input must be a terminal.
void RunPrompt(const std::function<void(std::string_view line)>& calculate);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_EDITOR_H_
