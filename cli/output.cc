#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

namespace tallix::cli {

void BlockOutput::Write(std::string_view text) {
  if (text.size() >= kBlock) {
    // A long line (a step of a long text) goes out as it is, not copied.
    Flush();
    WriteAll(text);
    return;
  }
  buffer_.append(text);
  if (per_line_ || buffer_.size() >= kBlock) Flush();
}

void BlockOutput::WriteLine(std::string_view line) {
  if (line.size() >= kBlock) {
    Write(line);
    Write("\n");
    return;
  }
  buffer_.append(line);
  buffer_.push_back('\n');
  if (per_line_ || buffer_.size() >= kBlock) Flush();
}

void BlockOutput::Flush() {
  if (buffer_.empty()) return;
  const std::string_view gathered = buffer_;
  try {
    WriteAll(gathered);
  } catch (const WriteError&) {
    buffer_.clear();  // nothing more of it can be written
    throw;
  }
  buffer_.clear();
}

void BlockOutput::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      throw WriteError{errno};
    }
  }
}

}  // namespace tallix::cli
