/*
 * Guards the descriptors 0 to 2 at startup and tells whether a path leads back to one of the
 * process's own descriptors. The second task follows links one at a time and compares names before
 * each step, because opening or fully resolving the path would lose the descriptor's name.
 */
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace tallix::cli {
namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// realpath allocates its result with malloc when given no buffer, so it has to go back through
// free.
struct FreePath {
  void operator()(char* path) const { free(path); }
};

}  // namespace

StandardStreams KeepStandardStreamsTaken() {
  StandardStreams streams;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == STDIN_FILENO) streams.input_closed = true;
      // open takes the lowest free descriptor. Going upward from 0 has filled the lower ones, so
      // the placeholder lands on `fd` itself.
      const int placeholder = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
      if (placeholder != fd && placeholder >= 0) close(placeholder);
    }
  }
  return streams;
}

bool NamesOwnDescriptor(const std::string& path, int fd) {
  // The directories resolved, the last part kept: /proc/self/fd/0 is itself
  // a link, to what the descriptor holds.
  // The main thread's descriptors also go by its task directory.
  const std::string pid = std::to_string(getpid());
  const std::string own = "/proc/" + pid + "/fd/" + std::to_string(fd);
  const std::string task_own = "/proc/" + pid + "/task/" + pid + "/fd/" + std::to_string(fd);
  std::string current = path;
  // With process 123, /dev/stdin linking to /proc/self/fd/0 matches on the second pass, once the
  // directory resolves to /proc/123/fd. The bound ends a circle of links.
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::size_t slash = current.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash));
    const std::string last = slash == std::string::npos ? current : current.substr(slash + 1);
    const std::unique_ptr<char, FreePath> resolved(realpath(directory.c_str(), nullptr));
    if (resolved == nullptr) return false;
    // The root becomes empty, so that joining gives "/dev" and not "//dev".
    const std::string here = std::string(resolved.get()) == "/" ? "" : resolved.get();
    current = here + "/" + last;
    if (current == own || current == task_own) return true;
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
    char target[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    // readlink writes no terminating zero, so the length comes from its return value.
    const std::string link(target, static_cast<std::size_t>(n));
    current = link.front() == '/' ? link : here + "/" + link;
  }
  return false;
}

}  // namespace tallix::cli
