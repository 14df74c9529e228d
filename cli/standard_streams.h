#ifndef TALLIX_CLI_STANDARD_STREAMS_H_
#define TALLIX_CLI_STANDARD_STREAMS_H_

#include <string>

namespace tallix::cli {

// Whether each standard stream was open when the program started.
struct StandardStreams {
  bool input_closed = false;
};

// Fills each standard stream that the caller closed (`tallix <&-`) so that the
// next file opened does not take its place: results would go into it, or
// lines come from it. /dev/null opened the wrong way round fills the slot and
// makes every read or write there fail with EBADF, as it would have. Returns
// which were closed.
StandardStreams KeepStandardStreamsTaken();

// Returns whether `path` names the descriptor `fd` of this process through
// /proc/self/fd (as /dev/stdin and /dev/fd/0 do), following the links to it;
// false when it cannot be told.
bool NamesOwnDescriptor(const std::string& path, int fd);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_STANDARD_STREAMS_H_
