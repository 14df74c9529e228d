#ifndef TALLIX_CLI_LINE_EDITOR_H_
#define TALLIX_CLI_LINE_EDITOR_H_

#include <functional>
#include <string_view>

namespace tallix::cli {

// Reads lines from the terminal at a prompt, with line editing and a history
// kept between sessions (HistoryPath), and hands each line that is not blank
// to `calculate`, until the end of input (Ctrl-D on an empty line, after
// which the screen is left on a fresh line) or a line that is "quit" or
// "exit". Ctrl-C clears the line being typed. Standard input must be a
// terminal. Returns 0, or 2 after reporting on `stderr` that the terminal
// could not be read.
int RunPrompt(const std::function<void(std::string_view line)>& calculate);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_EDITOR_H_
