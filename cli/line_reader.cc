#include "cli/line_reader.h"

#include <unistd.h>

#include <cerrno>

namespace tallix::cli {

bool LineReader::Fill() {
  // Drop what has been handed out before the buffer grows.
  buffer_.erase(0, start_);
  start_ = 0;
  char chunk[65536];
  while (true) {
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

std::optional<std::string> LineReader::Next() {
  std::size_t searched = start_;
  while (true) {
    if (const std::size_t end = buffer_.find('\n', searched); end != std::string::npos) {
      std::string line = buffer_.substr(start_, end - start_);
      start_ = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (at_end_ || error_ != 0) break;
    searched = buffer_.size() - start_;
    if (!Fill()) {
      at_end_ = true;
      if (error_ != 0) return std::nullopt;
    }
    searched += start_;
  }
  if (start_ == buffer_.size()) return std::nullopt;
  std::string line = buffer_.substr(start_);
  start_ = buffer_.size();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace tallix::cli
