#ifndef TALLIX_CLI_LINE_READER_H_
#define TALLIX_CLI_LINE_READER_H_

#include <optional>
#include <string>

namespace tallix::cli {

// Reads lines from a file descriptor, so that a failed read is told apart
// from the end of the input and its cause is known.
class LineReader {
 public:
  // `fd` stays open and must outlive the reader.
  explicit LineReader(int fd) : fd_(fd) {}

  // Returns the next line without its line feed (and without a carriage
  // return before it); a last line without a line feed counts. Returns
  // nothing at the end of the input or after a failed read; then Error() is
  // 0 or the errno of that read.
  std::optional<std::string> Next();
  int Error() const { return error_; }

 private:
  bool Fill();

  int fd_;
  int error_ = 0;
  bool at_end_ = false;
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread part of buffer_ begins
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_READER_H_
