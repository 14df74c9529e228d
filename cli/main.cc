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
#include <string_view>
#include <utility>

#include "cli/line_editor.h"
#include "cli/line_reader.h"
#include "cli/line_runner.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/quote.h"
#include "cli/session.h"
#include "cli/standard_streams.h"
#include "tallix/regional_settings.h"

namespace {

constexpr int kFailed = 1;
constexpr int kInputError = 2;

int InputError(tallix::cli::LineRunner& runner, const std::string& name, int error_number) {
  runner.Drain();  // the lines before it come first
  std::cerr << "tallix: " << tallix::cli::QuoteForMessage(name) << ": "
            << std::strerror(error_number) << '\n';
  return kInputError;
}

// Answers every line that `fd` gives, labelled `name`:LINE. Returns false
// after a failed read, which it reports.
bool CalculateLines(tallix::cli::LineRunner& runner, int fd, std::string_view name,
                    std::uint64_t max_line) {
  using tallix::cli::InputLine;
  tallix::cli::LineReader reader(fd, max_line);
  reader.OnWait([&runner] { runner.Drain(); });
  tallix::cli::Where where{name};
  while (auto line = reader.Next()) {
    ++where.number;
    switch (line->kind) {
      case InputLine::Kind::kWhole:
        runner.Add(line->text, where, /*input_line=*/true);
        break;
      case InputLine::Kind::kLongerThanMax:
        runner.AddUnread(
            where, "the line is longer than --max-line (" + std::to_string(max_line) + " bytes)");
        break;
      case InputLine::Kind::kBeyondMemory:
        runner.AddUnread(where, "the line is too long for the memory available");
        break;
    }
  }
  if (reader.Error() == 0) return true;
  InputError(runner, std::string(name), reader.Error());
  return false;
}

// Reads each -f FILE in turn, then calculates each argument. Returns the
// exit status.
int CalculateBatch(const tallix::cli::Options& options, tallix::cli::StandardStreams streams,
                   tallix::cli::LineRunner& runner) {
  for (const std::string& file : options.files) {
    if (file == "-") {
      if (!CalculateLines(runner, STDIN_FILENO, "stdin", options.max_line)) return kInputError;
      continue;
    }
    // Standard input named by its path is as closed as it was.
    if (streams.input_closed && tallix::cli::NamesOwnDescriptor(file, STDIN_FILENO)) {
      return InputError(runner, file, EBADF);
    }
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return InputError(runner, file, errno);
    const bool read = CalculateLines(runner, fd, file, options.max_line);
    close(fd);
    if (!read) return kInputError;
  }
  tallix::cli::Where where{"argument", ' '};
  for (const std::string& expression : options.expressions) {
    ++where.number;
    runner.Add(expression, where, /*input_line=*/false);
  }
  runner.Drain();
  return runner.AllCalculated() ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const tallix::cli::StandardStreams streams = tallix::cli::KeepStandardStreamsTaken();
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

  const bool prompt = options.files.empty() && options.expressions.empty() && isatty(STDIN_FILENO);
  // A person reads each line as it comes: at the prompt, and on a terminal.
  tallix::cli::BlockOutput out(STDOUT_FILENO, prompt || isatty(STDOUT_FILENO));
  tallix::cli::Definitions definitions;
  definitions.variables = options.variables;
  tallix::cli::DirectSink sink(out);
  tallix::cli::Session session(options, definitions, sink);
  try {
    if (prompt) {
      // A person at the prompt sees each error as it happens; the session
      // ends normally however the calculations went.
      return tallix::cli::RunPrompt(session);
    }
    const unsigned jobs = options.jobs == 0 ? tallix::cli::EveryCore() : options.jobs;
    tallix::cli::LineRunner runner(options, definitions, session, out, jobs);
    if (!options.files.empty() || !options.expressions.empty()) {
      return CalculateBatch(options, streams, runner);
    }
    if (!CalculateLines(runner, STDIN_FILENO, "stdin", options.max_line)) return kInputError;
    runner.Drain();
    return runner.AllCalculated() ? 0 : kFailed;
  } catch (const tallix::cli::WriteError& e) {
    std::cerr << "tallix: write error: " << std::strerror(e.error_number) << '\n';
    return kFailed;
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here; the calculator's own exceptions
    // are answered per line.
    try {
      out.Flush();
    } catch (const tallix::cli::WriteError&) {
    }
    std::cerr << "tallix: " << e.what() << '\n';
    return kFailed;
  }
}
