#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace tallix::testing {
namespace {

using Clock = std::chrono::steady_clock;

// argv and envp, built before fork so that the child only calls exec.
class ExecArguments {
 public:
  ExecArguments(const std::vector<std::string>& args, std::vector<std::string> env)
      : strings_{TALLIX_PROGRAM_PATH} {
    strings_.insert(strings_.end(), args.begin(), args.end());
    if (std::none_of(env.begin(), env.end(),
                     [](const std::string& s) { return s.starts_with("LC_ALL="); })) {
      env.insert(env.begin(), "LC_ALL=C");
    }
    env_strings_ = std::move(env);
    for (std::string& s : strings_) argv_.push_back(s.data());
    argv_.push_back(nullptr);
    for (std::string& s : env_strings_) envp_.push_back(s.data());
    envp_.push_back(nullptr);
  }

  [[noreturn]] void Exec() const {
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
  }

 private:
  std::vector<std::string> strings_;
  std::vector<std::string> env_strings_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// A write to a program that has already ended must fail, not kill the test.
void IgnoreSigpipe() {
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `pid` until `deadline`, then kills it. `max_rss_kb`, when
// given, receives the program's peak resident memory.
void Reap(pid_t pid, Clock::time_point deadline, int& exit_code, int& signal_number,
          long* max_rss_kb = nullptr) {
  int status = 0;
  rusage usage{};
  while (true) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (max_rss_kb != nullptr) *max_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) signal_number = WTERMSIG(status);
}

// Appends what `fd` has to `sink`; false at end of file or on an error.
bool ReadSome(int fd, std::string& sink) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  sink.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

namespace {

ProgramResult Run(const std::vector<std::string>& args, const Streams& streams,
                  std::string_view input, const std::vector<std::string>& env,
                  std::uint64_t memory_limit = 0) {
  IgnoreSigpipe();
  const ExecArguments exec(args, env);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    std::abort();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The child inherits SIGPIPE ignored, so a gone reader shows as EPIPE.
    if (streams.input_closed) {
      close(STDIN_FILENO);
    } else if (streams.input_file) {
      dup2(open(streams.input_file->c_str(), O_RDONLY), STDIN_FILENO);
    } else {
      dup2(in[0], STDIN_FILENO);
    }
    if (streams.output_closed) {
      close(STDOUT_FILENO);
    } else if (streams.output_file) {
      dup2(open(streams.output_file->c_str(), O_WRONLY), STDOUT_FILENO);
    } else {
      dup2(out[1], STDOUT_FILENO);
    }
    dup2(streams.errors_to_output ? STDOUT_FILENO : err[1], STDERR_FILENO);
    if (memory_limit != 0) {
      const rlimit limit = {memory_limit, memory_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    exec.Exec();
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (streams.output_reader_gone) {
    close(out[0]);
    out[0] = -1;
  }
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  // Feed and drain at once: a program that answers as it reads would fill
  // its output pipe and stop while the test still writes.
  ProgramResult result;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  int to_child = in[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  int from_out = out[0];
  int from_err = err[0];
  while ((from_out >= 0 || from_err >= 0) && Clock::now() < deadline) {
    pollfd fds[3] = {{to_child, POLLOUT, 0}, {from_out, POLLIN, 0}, {from_err, POLLIN, 0}};
    if (poll(fds, 3, MillisecondsLeft(deadline)) < 0 && errno != EINTR) break;
    if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(to_child, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(to_child);
        to_child = -1;
      }
    }
    if (from_out >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
        !ReadSome(from_out, result.out)) {
      close(from_out);
      from_out = -1;
    }
    if (from_err >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
        !ReadSome(from_err, result.err)) {
      close(from_err);
      from_err = -1;
    }
  }
  for (int fd : {to_child, from_out, from_err}) {
    if (fd >= 0) close(fd);
  }
  Reap(pid, deadline, result.exit_code, result.signal, &result.max_rss_kb);
  return result;
}

}  // namespace

ProgramResult RunTallix(const std::vector<std::string>& args, std::string_view input,
                        const std::vector<std::string>& env) {
  return Run(args, Streams{}, input, env);
}

ProgramResult RunTallixWith(const std::vector<std::string>& args, const Streams& streams,
                            std::string_view input, std::uint64_t memory_limit) {
  return Run(args, streams, input, {}, memory_limit);
}

std::string MakeTemporaryDirectory() {
  std::string path = (std::filesystem::temp_directory_path() / "tallix-test-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr) std::abort();
  return path;
}

PipedTallix::PipedTallix(const std::vector<std::string>& args) {
  IgnoreSigpipe();
  const ExecArguments exec(args, {});
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDERR_FILENO);
    exec.Exec();
  }
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

PipedTallix::~PipedTallix() {
  if (pid_ > 0) Finish();
}

void PipedTallix::Write(std::string_view text) { WriteAll(in_, text); }

std::string PipedTallix::ReadLine(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  while (pending_.find('\n') == std::string::npos) {
    pollfd fd = {out_, POLLIN, 0};
    if (poll(&fd, 1, MillisecondsLeft(deadline)) <= 0 || !ReadSome(out_, pending_)) {
      return "<timeout>";
    }
  }
  const std::size_t end = pending_.find('\n');
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

int PipedTallix::Finish() {
  if (in_ >= 0) close(in_);
  in_ = -1;
  std::string rest;
  while (out_ >= 0 && ReadSome(out_, rest)) {
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
  int exit_code = -1;
  Reap(pid_, Clock::now() + std::chrono::seconds(10), exit_code, ending_signal_);
  pid_ = -1;
  return exit_code;
}

void PipedTallix::Signal(int signal) const { kill(pid_, signal); }

TerminalTallix::TerminalTallix(const std::vector<std::string>& args, Output output,
                               std::optional<std::string> state_home,
                               std::vector<std::string> env) {
  if (!state_home) {
    own_state_home_ = MakeTemporaryDirectory();
    state_home = own_state_home_;
  }
  env.push_back("TERM=xterm");
  if (!state_home->empty()) env.push_back("XDG_STATE_HOME=" + *state_home);
  const ExecArguments exec(args, env);
  int out[2] = {-1, -1};
  if (output == Output::kPipe && pipe2(out, O_CLOEXEC) != 0) std::abort();
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    if (out[1] >= 0) dup2(out[1], STDOUT_FILENO);
    exec.Exec();
  }
  if (out[1] >= 0) close(out[1]);
  pipe_ = out[0];
}

TerminalTallix::~TerminalTallix() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
  if (pipe_ >= 0) close(pipe_);
  if (!own_state_home_.empty()) std::filesystem::remove_all(own_state_home_);
}

void TerminalTallix::Signal(int signal) const { kill(pid_, signal); }

void TerminalTallix::Type(std::string_view keys) {
  // Keys that arrive while the terminal is still in line mode (the prompt can
  // show before the line editor takes the terminal over) are echoed by the
  // terminal as well as by the editor; wait for the editor's raw mode.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  termios mode = {};
  while (tcgetattr(terminal_, &mode) == 0 && (mode.c_lflag & ICANON) != 0 &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Press(keys);
}

void TerminalTallix::Press(std::string_view keys) {
  // The program echoes what it reads; a long text fills the screen's side of
  // the terminal unless that is read meanwhile, so no write may block.
  const int flags = fcntl(terminal_, F_GETFL);
  fcntl(terminal_, F_SETFL, flags | O_NONBLOCK);
  while (!keys.empty()) {
    pollfd fd = {terminal_, POLLIN | POLLOUT, 0};
    if (poll(&fd, 1, 10'000) <= 0 ||
        ((fd.revents & POLLIN) != 0 && !ReadSome(terminal_, pending_))) {
      break;
    }
    if ((fd.revents & POLLOUT) != 0) {
      const ssize_t n = write(terminal_, keys.data(), keys.size());
      if (n < 0 && errno != EINTR && errno != EAGAIN) break;
      if (n > 0) keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  fcntl(terminal_, F_SETFL, flags);
}

std::string TerminalTallix::ReadUntil(std::string_view text, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  // Only the new output is searched, so that megabytes of it stay linear.
  std::size_t searched = 0;
  std::size_t found;
  while ((found = pending_.find(text, searched)) == std::string::npos) {
    searched = pending_.size() >= text.size() ? pending_.size() - text.size() + 1 : 0;
    pollfd fd = {terminal_, POLLIN, 0};
    // The terminal reports EIO once the program has closed its side.
    if (poll(&fd, 1, MillisecondsLeft(deadline)) <= 0 || !ReadSome(terminal_, pending_)) {
      std::string all = std::move(pending_);
      pending_.clear();
      std::erase(all, '\r');
      return all + "<timeout>";
    }
  }
  std::string seen = pending_.substr(0, found + text.size());
  pending_.erase(0, found + text.size());
  std::erase(seen, '\r');
  return seen;
}

int TerminalTallix::Wait() {
  // Drain the screen so that the program never blocks on a full terminal.
  std::string rest = std::move(pending_);
  pending_.clear();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (true) {
    pollfd fd = {terminal_, POLLIN, 0};
    if (poll(&fd, 1, MillisecondsLeft(deadline)) <= 0 || !ReadSome(terminal_, rest)) break;
  }
  std::erase(rest, '\r');
  rest_ = std::move(rest);
  int exit_code = -1;
  int signal_number = 0;
  Reap(pid_, deadline, exit_code, signal_number);
  pid_ = -1;
  // The program has ended, so the pipe holds all it wrote (a few lines, well
  // within the pipe's buffer).
  while (pipe_ >= 0 && ReadSome(pipe_, piped_)) {
  }
  return exit_code;
}

}  // namespace tallix::testing
