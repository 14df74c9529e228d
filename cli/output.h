#ifndef TALLIX_CLI_OUTPUT_H_
#define TALLIX_CLI_OUTPUT_H_

#include <string>
#include <string_view>

namespace tallix::cli {

// Thrown when the results can no longer be written; carrying on would only
// lose more of them.
struct WriteError {
  int error_number;  // the errno of the failed write
};

// Standard output written in blocks: one write(2) for many lines when it goes
// to a file or a pipe, each line at once when a person reads it.
class BlockOutput {
 public:
  // Writes to `fd`; `per_line`: each line as it ends (a terminal).
  BlockOutput(int fd, bool per_line) : fd_(fd), per_line_(per_line) {}
  // What is still gathered is lost unless Flush was called: a destructor
  // cannot report a failed write.
  ~BlockOutput() = default;
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;

  // Adds `text` (whole lines, each with its line feed). Throws WriteError.
  void Write(std::string_view text);
  // Adds `line` and a line feed. Throws WriteError.
  void WriteLine(std::string_view line);
  // Writes what is gathered. Throws WriteError.
  void Flush();

 private:
  // Large enough that the write costs little against the lines it carries.
  static constexpr std::size_t kBlock = 64 * 1024;

  void WriteAll(std::string_view bytes);

  int fd_;
  bool per_line_;
  std::string buffer_;
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_OUTPUT_H_
