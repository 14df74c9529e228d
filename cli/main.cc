// tallix: calculates expressions given as arguments, read from files or
// standard input one per line, or typed at a prompt.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "cli/line_editor.h"
#include "cli/line_reader.h"
#include "cli/options.h"
#include "cli/quote.h"
#include "cli/session.h"
#include "tallix/regional_settings.h"

namespace {

constexpr int kFailed = 1;
constexpr int kInputError = 2;

// A standard stream that the caller closed (`tallix <&-`) must not be taken
// by the next file opened: results would go into it, or lines come from it.
// /dev/null opened the wrong way round fills the slot and makes every read or
// write there fail with EBADF, as it would have.
void KeepStandardStreamsTaken() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int placeholder = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
      if (placeholder != fd && placeholder >= 0) close(placeholder);
    }
  }
}

int InputError(const std::string& name, int error_number) {
  std::cerr << "tallix: " << tallix::cli::QuoteForMessage(name) << ": "
            << std::strerror(error_number) << '\n';
  return kInputError;
}

// Calculates every line that `fd` gives, labelled `name`:LINE. Returns false
// after a failed read, which it reports; clears `all_calculated` when a line
// failed.
bool CalculateLines(tallix::cli::Session& session, int fd, const std::string& name,
                    std::uint64_t max_line, bool& all_calculated) {
  using tallix::cli::InputLine;
  tallix::cli::LineReader reader(fd, max_line);
  long number = 0;
  while (auto line = reader.Next()) {
    const std::string where = name + ":" + std::to_string(++number);
    switch (line->kind) {
      case InputLine::Kind::kWhole:
        all_calculated &= session.CalculateInputLine(line->text, where);
        break;
      case InputLine::Kind::kLongerThanMax:
        all_calculated &= session.FailUnreadLine(
            where, "the line is longer than --max-line (" + std::to_string(max_line) + " bytes)");
        break;
      case InputLine::Kind::kBeyondMemory:
        all_calculated &=
            session.FailUnreadLine(where, "the line is too long for the memory available");
        break;
    }
  }
  if (reader.Error() == 0) return true;
  InputError(name, reader.Error());
  return false;
}

// Reads each -f FILE in turn, then calculates each argument. Returns the
// exit status.
int CalculateBatch(const tallix::cli::Options& options, tallix::cli::Session& session) {
  bool all_calculated = true;
  for (const std::string& file : options.files) {
    if (file == "-") {
      if (!CalculateLines(session, STDIN_FILENO, "stdin", options.max_line, all_calculated))
        return kInputError;
      continue;
    }
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return InputError(file, errno);
    const bool read = CalculateLines(session, fd, file, options.max_line, all_calculated);
    close(fd);
    if (!read) return kInputError;
  }
  int number = 0;
  for (const std::string& expression : options.expressions) {
    all_calculated &= session.Calculate(expression, "argument " + std::to_string(++number));
  }
  return all_calculated ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsTaken();
  using tallix::cli::Options;
  Options options;
  if (auto status = tallix::cli::ParseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }

  tallix::RegionalSettings separators = tallix::CurrentRegionalSettings();
  if (options.thousands_separator) separators.thousands_separator = *options.thousands_separator;
  if (options.comma_decimal) {
    separators.thousands_separator = tallix::cli::kNoThousandsSeparator;
    separators.decimal_separator = ',';
  }
  if (options.decimal_separator) separators.decimal_separator = *options.decimal_separator;
  tallix::SetRegionalSettings(separators);

  tallix::cli::Session session(options, std::cout, std::cerr);
  try {
    if (!options.files.empty() || !options.expressions.empty()) {
      return CalculateBatch(options, session);
    }
    if (isatty(STDIN_FILENO)) {
      // A person at the prompt sees each error as it happens; the session
      // ends normally however the calculations went.
      return tallix::cli::RunPrompt(session);
    }
    bool all_calculated = true;
    if (!CalculateLines(session, STDIN_FILENO, "stdin", options.max_line, all_calculated))
      return kInputError;
    return all_calculated ? 0 : kFailed;
  } catch (const tallix::cli::WriteError& e) {
    std::cerr << "tallix: write error: " << std::strerror(e.error_number) << '\n';
    return kFailed;
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here; the calculator's own exceptions
    // are answered per line.
    std::cerr << "tallix: " << e.what() << '\n';
    return kFailed;
  }
}
