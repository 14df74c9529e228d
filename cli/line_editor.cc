#include "cli/line_editor.h"

#include <editline/readline.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cli/history_file.h"
#include "cli/key_text.h"
#include "cli/quote.h"

namespace tallix::cli {
namespace {

constexpr const char* kPrompt = "tallix> ";
constexpr int kHistoryLines = 1000;
constexpr int kInterrupt = 0x03;  // Ctrl-C
constexpr int kKillLine = 0x15;   // Ctrl-U: the editor's key that clears the whole line

volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t calculating = 0;
Session* session_to_cancel = nullptr;  // set before the handler is installed
int read_error = 0;                    // the errno of a failed read of the terminal

void OnInterrupt(int /*signal*/) {
  interrupted = 1;
  if (calculating != 0) session_to_cancel->Cancel();
}

// SIGINT is blocked but while ReadKey waits for a key, so that it can never
// slip in between the test of the flag and the wait, and while a line is
// calculated, so that it cancels the calculation.
sigset_t waiting_mask;
sigset_t interrupt_only;

// Takes a SIGINT that is waiting behind the mask. A Ctrl-C and the keys typed
// after it can wake the wait together; the signal, which the terminal raised
// before it queued those keys, comes first.
bool TakePendingInterrupt() {
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGINT) != 1) return false;
  const timespec now = {};
  sigtimedwait(&interrupt_only, nullptr, &now);
  return true;
}

// Reads one byte of the terminal: the key byte, EOF, or kKillLine for Ctrl-C,
// which arrives as a key when the editor has the terminal's signals off, or
// else as SIGINT.
int ReadByte() {
  while (true) {
    if (interrupted != 0) {
      interrupted = 0;
      return kKillLine;
    }
    pollfd terminal = {STDIN_FILENO, POLLIN, 0};
    if (ppoll(&terminal, 1, nullptr, &waiting_mask) < 0) {
      if (errno == EINTR) continue;
      read_error = errno;
      return EOF;
    }
    if (TakePendingInterrupt()) return kKillLine;
    unsigned char key = 0;
    const ssize_t n = read(STDIN_FILENO, &key, 1);
    if (n == 1) return key == kInterrupt ? kKillLine : key;
    if (n == 0) return EOF;
    if (errno != EINTR && errno != EAGAIN) {
      read_error = errno;
      return EOF;
    }
  }
}

// Bytes read after a lead byte that proved to start no character: they are
// keys of their own, read again before the terminal.
std::string unread_bytes;

// Keys that ReadKey gives the editor as they are, before it reads on: the
// rest of a byte's or a backslash's escape.
std::string pending_keys;

int NextByte() {
  if (unread_bytes.empty()) return ReadByte();
  const auto byte = static_cast<unsigned char>(unread_bytes.front());
  unread_bytes.erase(0, 1);
  return byte == kInterrupt ? kKillLine : byte;
}

// The editor's way to read a key, as a character (the editor works in wide
// characters): a UTF-8 character whole, any other byte as the four
// characters of its EscapedByte, a backslash as two. Ctrl-C
// becomes the key that clears the line, so the session goes on at a clean
// prompt.
int ReadKey(FILE* /*stream*/) {
  if (!pending_keys.empty()) {
    const auto key = static_cast<unsigned char>(pending_keys.front());
    pending_keys.erase(0, 1);
    return key;
  }
  const int lead = NextByte();
  if (lead == '\\') {
    pending_keys = "\\";  // shown doubled, as a report shows it
    return lead;
  }
  if (lead < 0x80) return lead;  // ASCII, EOF or kKillLine
  std::string bytes(1, static_cast<char>(lead));
  const std::size_t length = Utf8LengthOf(static_cast<unsigned char>(lead));
  while (bytes.size() < length) {
    const int next = NextByte();
    if (next == EOF) break;
    if (next < 0x80 || next > 0xBF) {
      // No continuation: the key after the cut sequence, read again in turn.
      unread_bytes.insert(unread_bytes.begin(),
                          static_cast<char>(next == kKillLine ? kInterrupt : next));
      break;
    }
    bytes.push_back(static_cast<char>(next));
  }
  if (const std::optional<wchar_t> character = CharacterKey(bytes)) return *character;
  unread_bytes.insert(0, bytes, 1);
  // The line on the screen shows the byte as the reports do.
  pending_keys = EscapedByte(static_cast<unsigned char>(lead));
  return ReadKey(nullptr);
}

// Lets SIGINT in while one line is calculated. The editor has given the
// terminal back, so Ctrl-C arrives as the signal.
class CancellableCalculation {
 public:
  CancellableCalculation() {
    calculating = 1;
    sigprocmask(SIG_UNBLOCK, &interrupt_only, nullptr);
  }
  ~CancellableCalculation() {
    sigprocmask(SIG_BLOCK, &interrupt_only, nullptr);
    calculating = 0;
    interrupted = 0;  // it stopped this calculation; the next line starts clean
  }
  CancellableCalculation(const CancellableCalculation&) = delete;
  CancellableCalculation& operator=(const CancellableCalculation&) = delete;
};

struct FreeLine {
  void operator()(char* line) const { std::free(line); }
};

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The history file: read at the start, written after every line so that a
// closed terminal loses nothing; a failure to write it is said once.
class History {
 public:
  History() : path_(HistoryPath()) {
    stifle_history(kHistoryLines);
    if (!path_.empty()) read_history(path_.c_str());
  }

  void Add(const char* line) {
    const HIST_ENTRY* last =
        history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
    if (last != nullptr && std::strcmp(last->line, line) == 0) return;
    add_history(line);
    if (path_.empty() || warned_) return;
    if (!MakeParentDirectories(path_) || write_history(path_.c_str()) != 0) {
      std::fprintf(stderr, "tallix: cannot save the history in %s: %s\n",
                   QuoteForMessage(path_).c_str(), std::strerror(errno));
      warned_ = true;
    }
  }

 private:
  std::string path_;
  bool warned_ = false;
};

// Whether the editor's characters (LC_CTYPE) are those of UTF-8.
bool CharactersAreUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace

int RunPrompt(Session& session) {
  // The editor reads and writes characters of the locale, and binds the keys
  // of the printable ones when it starts; in UTF-8, whatever the user's locale
  // says, every byte typed reaches the line (see ReadKey).
  std::setlocale(LC_CTYPE, "");
  if (!CharactersAreUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  // With the results going to a file, the prompt and the echo of the typed
  // line still belong on the terminal, not among the results.
  if (isatty(STDOUT_FILENO) == 0) rl_outstream = stderr;
  FILE* screen = rl_outstream != nullptr ? rl_outstream : stdout;
  // The editor's own signal handling would leave the terminal in line mode
  // after Ctrl-C; ReadKey handles it instead.
  rl_catch_signals = 0;
  rl_getc_function = ReadKey;
  session_to_cancel = &session;
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  // A signal during a calculation must not fail the write of a report or a
  // result; the wait for a key (ppoll) is never restarted, whatever the flag.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigemptyset(&interrupt_only);
  sigaddset(&interrupt_only, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt_only, &waiting_mask);
  sigdelset(&waiting_mask, SIGINT);

  using_history();
  History history;
  while (true) {
    const std::unique_ptr<char, FreeLine> line(readline(kPrompt));
    if (line == nullptr) break;
    const std::string_view text = TrimBlanks(line.get());
    if (text == "quit" || text == "exit") return 0;
    if (text.empty()) continue;
    history.Add(line.get());
    const CancellableCalculation cancellable;
    session.CalculateInputLine(BytesOfLine(line.get()), Where{});
  }
  if (read_error != 0) {
    std::fprintf(stderr, "\ntallix: stdin: %s\n", std::strerror(read_error));
    return 2;
  }
  // Ctrl-D leaves the cursor after the prompt; the shell's prompt goes below.
  std::fputc('\n', screen);
  std::fflush(screen);
  return 0;
}

}  // namespace tallix::cli
