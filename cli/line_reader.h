#ifndef TALLIX_CLI_LINE_READER_H_
#define TALLIX_CLI_LINE_READER_H_

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallix::cli {

// A line of input, or why it could not be had whole.
struct InputLine {
  enum class Kind {
    kWhole,          // `text` is the line
    kLongerThanMax,  // longer than the reader's bound; `text` is empty
    kBeyondMemory,   // the memory ran out while it was read; `text` is empty
  };
  Kind kind = Kind::kWhole;
  std::string_view text;  // valid until the reader's next call
};

// Reads lines from a file descriptor, so that a failed read is told apart
// from the end of the input and its cause is known, and so that no line
// takes more memory than a bound.
class LineReader {
 public:
  // A line that runs on this far past the bound, or past the memory, without
  // a line feed ends its input: it may never end (/dev/zero), and nothing
  // after it would be reached.
  static constexpr std::uint64_t kEndlessLine = std::uint64_t{4} << 30;

  // `fd` stays open and must outlive the reader. `max_line` bounds the bytes
  // of a line (0: no bound).
  explicit LineReader(int fd, std::uint64_t max_line = 0) : fd_(fd), max_line_(max_line) {}

  // Returns the next line without its line feed (and without a carriage
  // return before it), its text in the reader's buffer; a last line without
  // a line feed counts. A line longer
  // than the bound, or one that the memory cannot hold, is skipped up to its
  // line feed and returned as such. Returns nothing at the end of the input
  // or after a failed read; then Error() is 0 or the errno of that read.
  std::optional<InputLine> Next();
  int Error() const { return error_; }

  // Calls `before_wait` whenever a read is about to wait for input that has
  // not come yet (a pipe or a terminal), so that what the lines read so far
  // gave can be written first. It may throw; the read is then not made.
  void OnWait(std::function<void()> before_wait) { before_wait_ = std::move(before_wait); }

 private:
  bool Fill();
  ssize_t Read(char* chunk, std::size_t size);
  void Keep(const char* chunk, std::size_t n);
  void GiveUpLine(InputLine::Kind why, const char* chunk, std::size_t n);
  InputLine SkipRestOfLine(InputLine::Kind why);
  InputLine TakeLine(std::size_t end);

  int fd_;
  std::uint64_t max_line_;
  std::function<void()> before_wait_;
  int error_ = 0;
  bool at_end_ = false;
  // Why the last Fill gave up the line it read, and whether what it read
  // held that line's end.
  std::optional<InputLine::Kind> given_up_;
  bool given_up_line_ended_ = false;
  std::string buffer_;
  std::size_t start_ = 0;  // where the unread part of buffer_ begins
};

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_READER_H_
