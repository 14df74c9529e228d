#ifndef TALLIX_TESTS_CLI_RUN_PROGRAM_H_
#define TALLIX_TESTS_CLI_RUN_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallix::testing {

// What a finished run of the program left behind.
struct ProgramResult {
  std::string out;
  std::string err;
  int exit_code = -1;   // -1 unless the program exited by itself
  int signal = 0;       // the signal that ended it, if one did
  long max_rss_kb = 0;  // its peak resident memory
};

// Runs the tallix program with `args`, `input` on its standard input (a pipe)
// and an environment of only LC_ALL=C (unless `env` sets LC_ALL) plus `env`,
// so that the user's locale cannot change a separator. Gives up, killing the program, after 20 s.
ProgramResult RunTallix(const std::vector<std::string>& args, std::string_view input = {},
                        const std::vector<std::string>& env = {});

// Where the standard streams of a run come from and go to, when not pipes.
struct Streams {
  std::optional<std::string> input_file = std::nullopt;   // opened for reading as standard input
  bool input_closed = false;                              // no standard input at all (`<&-`)
  std::optional<std::string> output_file = std::nullopt;  // opened for writing as standard output
  bool output_closed = false;                             // no standard output at all (`>&-`)
  bool output_reader_gone = false;  // the pipe's reader has closed it (`| head -c0`)
  bool errors_to_output = false;    // standard error where standard output goes (`2>&1`)
};

// RunTallix with the streams of `streams`; `out` holds nothing that went to a
// file or to a closed pipe. A `memory_limit` (bytes, 0: none) bounds the
// program's address space (RLIMIT_AS), so that its allocations fail.
ProgramResult RunTallixWith(const std::vector<std::string>& args, const Streams& streams,
                            std::string_view input = {}, std::uint64_t memory_limit = 0);

// The program on pipes, for a conversation one line at a time.
class PipedTallix {
 public:
  explicit PipedTallix(const std::vector<std::string>& args);
  ~PipedTallix();
  PipedTallix(const PipedTallix&) = delete;
  PipedTallix& operator=(const PipedTallix&) = delete;

  void Write(std::string_view text);
  // The next line of standard output without its line feed, or "<timeout>"
  // when none comes within `wait`.
  std::string ReadLine(std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Closes standard input and returns the exit status (-1 if a signal ended
  // the program: see EndingSignal).
  int Finish();
  // Sends `signal` to the program.
  void Signal(int signal) const;
  // Once Finish has returned: the signal that ended the program, or 0.
  int EndingSignal() const { return ending_signal_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int ending_signal_ = 0;
  std::string pending_;
};

// The program on a pseudo-terminal (standard input, output and error), as a
// person at a terminal runs it; or with its standard output sent to a pipe,
// as in `tallix > results`.
class TerminalTallix {
 public:
  enum class Output { kTerminal, kPipe };
  // The program keeps its history in `state_home` (XDG_STATE_HOME); by
  // default in a directory of its own that goes with this object.
  explicit TerminalTallix(const std::vector<std::string>& args, Output output = Output::kTerminal,
                          std::optional<std::string> state_home = std::nullopt,
                          std::vector<std::string> env = {});
  ~TerminalTallix();
  TerminalTallix(const TerminalTallix&) = delete;
  TerminalTallix& operator=(const TerminalTallix&) = delete;

  // Types `keys` once the line editor is reading the terminal.
  void Type(std::string_view keys);
  // Types `keys` at once, as a key pressed while a line is calculated, when
  // the editor has given the terminal back.
  void Press(std::string_view keys);
  // Reads until the screen output since the last call holds `text`; returns
  // that output with carriage returns dropped, or everything read so far
  // followed by "<timeout>".
  std::string ReadUntil(std::string_view text,
                        std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Waits for the program to end and returns its exit status (-1 if it did
  // not exit by itself within 10 s).
  int Wait();
  // Once Wait has returned: the screen output that no ReadUntil took.
  const std::string& Rest() const { return rest_; }
  // Sends `signal` to the program.
  void Signal(int signal) const;
  // With Output::kPipe: everything the program wrote to standard output,
  // once Wait has returned.
  const std::string& PipedOutput() const { return piped_; }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  int pipe_ = -1;
  std::string piped_;
  std::string pending_;
  std::string rest_;
  std::string own_state_home_;  // removed with the object
};

// A fresh directory under the system's temporary one.
std::string MakeTemporaryDirectory();

}  // namespace tallix::testing

#endif  // TALLIX_TESTS_CLI_RUN_PROGRAM_H_
