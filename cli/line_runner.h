#ifndef TALLIX_CLI_LINE_RUNNER_H_
#define TALLIX_CLI_LINE_RUNNER_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "cli/session.h"

namespace tallix::cli {

// Answers the lines of a batch run in input order, byte for byte as one
// session calculating them one after the other would: on the calling thread,
// or with -j N on N more threads, which calculate runs of lines ahead while
// the calling thread writes the answers in order.
//
// What a line takes from the lines before it decides where it runs. A
// definition changes the names of every line after it: the lines before it
// are answered, it runs, and then the lines after it. A line that asks for
// ans needs the line before it: it runs on the calling thread in its turn
// (one whose text names ans is sent there at once; one that asks for it
// otherwise is calculated again there). Every other line runs ahead, but for
// one whose answer is too long to keep (long steps), which also runs in its
// turn: the memory a run holds is bounded by the threads, not the lines.
class LineRunner {
 public:
  // `session` is the calling thread's, writing to `out`; `options` and
  // `definitions` are those of `session` and outlive the runner. `jobs`: the
  // threads that calculate ahead, 0 or 1 for none.
  LineRunner(const Options& options, Definitions& definitions, Session& session, BlockOutput& out,
             unsigned jobs);
  // Stops the threads; answers not yet written are lost (after WriteError).
  ~LineRunner();
  LineRunner(const LineRunner&) = delete;
  LineRunner& operator=(const LineRunner&) = delete;

  // Answers `line` from `where`, whose name must outlive the runner: an
  // input line (comments and definitions, as Session::CalculateInputLine)
  // or, when `input_line` is false, an argument (Session::Calculate).
  // Throws WriteError, and what a calculation threw that its session does
  // not answer (std::bad_alloc outside a calculation).
  void Add(std::string_view line, const Where& where, bool input_line);
  // Answers a line that could not be read whole, as Session::FailUnreadLine.
  void AddUnread(const Where& where, std::string_view reason);
  // Writes the answer of every line given so far and flushes the output:
  // before the program waits for input, before a message of its own, and
  // at the end.
  void Drain();
  // Whether every line answered so far was calculated.
  bool AllCalculated() const { return all_calculated_; }

 private:
  struct Batch;
  class BatchSink;

  // Answers every line given so far, into the output.
  void Settle();
  void Calculate(Batch& batch, Session& ahead, BatchSink& sink) const;
  void Submit();
  void WriteReady(std::size_t keep_at_most);
  void Write(Batch& batch);
  void Answer(const LineResult& result);
  void Work();
  void Stop();

  const Options& options_;
  Definitions& definitions_;
  Session& session_;
  BlockOutput& out_;
  DirectSink direct_{out_};
  char thousands_;
  bool all_calculated_ = true;

  // With threads: the batch being gathered, the batches sent (in input
  // order) and those that wait for a thread.
  std::unique_ptr<Batch> gathering_;
  std::deque<std::unique_ptr<Batch>> sent_;
  std::deque<Batch*> waiting_;
  std::size_t most_sent_ = 0;
  // The calling thread's own session ahead, for the lines not yet sent when
  // it settles.
  std::unique_ptr<BatchSink> here_sink_;
  std::optional<Session> here_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Returns the threads that -j 0 means: every core.
unsigned EveryCore();

}  // namespace tallix::cli

#endif  // TALLIX_CLI_LINE_RUNNER_H_
