#include "cli/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace tallix::cli {
namespace {

constexpr std::size_t kChunk = 65536;

// Puts into `buffer` what follows the first line feed of the `n` bytes at
// `chunk`; returns false when they hold none.
bool KeepAfterLineFeed(const char* chunk, std::size_t n, std::string& buffer) {
  const void* line_feed = std::memchr(chunk, '\n', n);
  if (line_feed == nullptr) return false;
  const char* rest = static_cast<const char*>(line_feed) + 1;
  buffer.assign(rest, static_cast<std::size_t>(chunk + n - rest));
  return true;
}

}  // namespace

ssize_t LineReader::Read(char* chunk, std::size_t size) {
  if (before_wait_) {
    pollfd input = {fd_, POLLIN, 0};
    // Readable, at its end or failed: the read answers at once. A descriptor
    // that poll cannot tell about counts as one that waits.
    if (poll(&input, 1, 0) != 1) before_wait_();
  }
  return read(fd_, chunk, size);
}

bool LineReader::Fill() {
  // Drop what has been handed out before the buffer grows.
  buffer_.erase(0, start_);
  start_ = 0;
  char chunk[kChunk];
  while (true) {
    const ssize_t n = Read(chunk, sizeof chunk);
    if (n > 0) {
      Keep(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) {
      error_ = errno;
      return false;
    }
  }
}

void LineReader::Keep(const char* chunk, std::size_t n) {
  // A line that cannot end within the bound (one byte more may be the
  // carriage return before its line feed) is given up before it is kept.
  if (max_line_ != 0 && buffer_.size() + n > max_line_ + 1) {
    const void* line_feed = std::memchr(chunk, '\n', n);
    if (line_feed == nullptr ||
        buffer_.size() + static_cast<std::size_t>(static_cast<const char*>(line_feed) - chunk) >
            max_line_ + 1) {
      GiveUpLine(InputLine::Kind::kLongerThanMax, chunk, n);
      return;
    }
  }
  try {
    buffer_.append(chunk, n);
  } catch (const std::bad_alloc&) {
    GiveUpLine(InputLine::Kind::kBeyondMemory, chunk, n);
  }
}

void LineReader::GiveUpLine(InputLine::Kind why, const char* chunk, std::size_t n) {
  std::string().swap(buffer_);
  start_ = 0;
  given_up_ = why;
  // What follows the line's end, if the chunk holds it, is the next line's.
  given_up_line_ended_ = KeepAfterLineFeed(chunk, n, buffer_);
}

InputLine LineReader::SkipRestOfLine(InputLine::Kind why) {
  std::string().swap(buffer_);
  start_ = 0;
  std::uint64_t skipped = 0;
  char chunk[kChunk];
  while (!at_end_ && error_ == 0) {
    const ssize_t n = Read(chunk, sizeof chunk);
    if (n > 0) {
      if (KeepAfterLineFeed(chunk, static_cast<std::size_t>(n), buffer_)) break;
      skipped += static_cast<std::uint64_t>(n);
      at_end_ = skipped > kEndlessLine;
    } else if (n == 0) {
      at_end_ = true;
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  return InputLine{why, {}};
}

std::optional<InputLine> LineReader::Next() {
  std::size_t searched = start_;
  while (true) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) return TakeLine(end);
    if (at_end_ || error_ != 0) break;
    searched = buffer_.size() - start_;
    if (!Fill()) {
      at_end_ = true;
      if (error_ != 0) return std::nullopt;
    }
    if (given_up_) {
      const InputLine::Kind why = *std::exchange(given_up_, std::nullopt);
      if (!given_up_line_ended_) return SkipRestOfLine(why);
      return InputLine{why, {}};
    }
    searched += start_;
  }
  if (start_ == buffer_.size()) return std::nullopt;
  return TakeLine(buffer_.size());
}

InputLine LineReader::TakeLine(std::size_t end) {
  const std::size_t start = std::exchange(start_, std::min(end + 1, buffer_.size()));
  if (end > start && buffer_[end - 1] == '\r') --end;
  if (max_line_ != 0 && end - start > max_line_) {
    return InputLine{InputLine::Kind::kLongerThanMax, {}};
  }
  return InputLine{InputLine::Kind::kWhole, std::string_view(buffer_).substr(start, end - start)};
}

}  // namespace tallix::cli
