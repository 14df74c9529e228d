#ifndef TALLIX_CLI_LINE_EDITOR_H_
#define TALLIX_CLI_LINE_EDITOR_H_

#include "cli/session.h"

namespace tallix::cli {

// Reads lines from the terminal at a prompt, with line editing and a history
// kept between sessions (HistoryPath), and hands each line that is not blank
// to `session` (Session::CalculateInputLine, without a place), until the end
// of input (Ctrl-D on an empty line, after which the screen is left on a
// fresh line) or a line that is "quit" or "exit". Ctrl-C clears the line
// being typed, and cancels a calculation that is running (Session::Cancel).
// Standard input must be a terminal. Returns 0, or 2 after reporting on
// `stderr` that the terminal could not be read. Throws what the session
// throws.
int RunPrompt(Session& session);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_EDITOR_H_
