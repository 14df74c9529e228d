#ifndef TALLIX_CLI_HISTORY_FILE_H_
#define TALLIX_CLI_HISTORY_FILE_H_

#include <string>

namespace tallix::cli {

// Returns where the prompt keeps its history: $XDG_STATE_HOME/tallix/history,
// or ~/.local/state/tallix/history when XDG_STATE_HOME is unset, empty or not
// an absolute path (as the XDG base directory rules say). Empty when no home
// directory is known either.
std::string HistoryPath();

// Creates the directories above `path` that are missing, readable by the user
// alone; returns false when one cannot be made.
bool MakeParentDirectories(const std::string& path);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_HISTORY_FILE_H_
