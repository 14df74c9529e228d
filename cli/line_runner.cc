#include "cli/line_runner.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "tallix/regional_settings.h"

namespace tallix::cli {
namespace {

// A batch is sent to a thread once it holds this many lines or bytes: enough
// that handing it over costs little against calculating it, few enough that
// the threads share a short input.
constexpr std::size_t kBatchLines = 2048;
constexpr std::size_t kBatchBytes = 64 * 1024;

// Batches sent and not yet written, for each thread: each thread has one to
// calculate while the last one it finished is written. The memory a run
// holds stays within this, however many lines it has.
constexpr std::size_t kBatchesPerThread = 2;

constexpr std::string_view kBeyondMemory = "the line is too long for the memory available";

// What a thread keeps of the answers it has not handed over: a line whose
// answer grows past the first bound (its steps, a long JSON record) and the
// lines of a batch after its answers pass the second are calculated in
// their turn instead, their answers written as they come. So the memory
// stays within these bounds whatever the lines write.
constexpr std::size_t kMostKeptOfALine = 64 * 1024;
constexpr std::size_t kMostKeptOfABatch = 1024 * 1024;

// Thrown through a calculation whose answer would pass kMostKeptOfALine.
struct TooLongToKeep {};

// Whether the calculator could ask `line` for ans: its text names it once the
// blanks and the thousands separator are gone, as the calculator removes
// them. A name made otherwise is caught when it is asked for.
bool NamesAns(std::string_view line, char thousands) {
  char before_last = 0;
  char last = 0;
  for (const char c : line) {
    if (c == ' ' || c == thousands) continue;
    if (before_last == 'a' && last == 'n' && c == 's') return true;
    before_last = last;
    last = c;
  }
  return false;
}

}  // namespace

unsigned EveryCore() { return std::max(1u, std::thread::hardware_concurrency()); }

// Lines, and once a thread has calculated them, their answers: the bytes of
// standard output, and the reports with the place in those bytes where each
// was made.
struct LineRunner::Batch {
  enum class Kind : unsigned char {
    kAhead,   // calculated by a thread
    kInTurn,  // calculated when its answer is written
    kUnread,  // answered as a line that could not be read
  };
  struct Item {
    Kind kind;
    bool input_line;
    std::size_t begin;  // of its text (or of its reason) in `text`
    std::size_t size;
    Where where;
  };
  struct Answer {
    LineResult result;
    std::size_t out_end;      // of its bytes in `out`
    std::size_t reports_end;  // of its reports in `reports`
  };
  struct Report {
    std::size_t at;  // in `out`
    std::string message;
  };

  std::vector<Item> items;
  std::string text;
  std::vector<Answer> answers;
  std::string out;
  std::vector<Report> reports;
  std::exception_ptr failure;  // what left the thread's calculation
  bool done = false;           // under the runner's mutex

  std::string_view TextOf(const Item& item) const {
    return std::string_view(text).substr(item.begin, item.size);
  }
};

// The sink of a thread: the answers kept in the batch being calculated.
class LineRunner::BatchSink : public Sink {
 public:
  void Result(std::string_view line) override {
    Keep(line.size() + 1);
    batch_->out.append(line);
    batch_->out.push_back('\n');
  }
  void Report(std::string_view message) override {
    Keep(message.size());
    batch_->reports.push_back(Batch::Report{batch_->out.size(), std::string(message)});
  }
  void Into(Batch* batch) { batch_ = batch; }
  // Starts the answer of a line.
  void StartLine() { kept_ = 0; }

 private:
  void Keep(std::size_t bytes) {
    kept_ += bytes;
    if (kept_ > kMostKeptOfALine) throw TooLongToKeep{};
  }

  Batch* batch_ = nullptr;
  std::size_t kept_ = 0;  // of the line's answer
};

LineRunner::LineRunner(const Options& options, Definitions& definitions, Session& session,
                       BlockOutput& out, unsigned jobs)
    : options_(options),
      definitions_(definitions),
      session_(session),
      out_(out),
      thousands_(CurrentRegionalSettings().thousands_separator) {
  if (jobs <= 1) return;
  most_sent_ = kBatchesPerThread * jobs;
  threads_.reserve(jobs);
  try {
    for (unsigned i = 0; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();
    throw;
  }
}

LineRunner::~LineRunner() { Stop(); }

void LineRunner::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void LineRunner::Add(std::string_view line, const Where& where, bool input_line) {
  if (threads_.empty()) {
    Answer(input_line ? session_.CalculateInputLine(line, where) : session_.Calculate(line, where));
    return;
  }
  if (input_line && session_.IsComment(line)) return;
  if (session_.IsDefinition(line)) {
    // The lines after it read the names it defines.
    Settle();
    Answer(input_line ? session_.CalculateInputLine(line, where) : session_.Calculate(line, where));
    return;
  }
  if (!gathering_) gathering_ = std::make_unique<Batch>();
  Batch& batch = *gathering_;
  const bool in_turn = options_.definitions && NamesAns(line, thousands_);
  try {
    batch.text.append(line);
  } catch (const std::bad_alloc&) {
    AddUnread(where, kBeyondMemory);
    return;
  }
  batch.items.push_back(Batch::Item{in_turn ? Batch::Kind::kInTurn : Batch::Kind::kAhead,
                                    input_line, batch.text.size() - line.size(), line.size(),
                                    where});
  if (batch.items.size() >= kBatchLines || batch.text.size() >= kBatchBytes) Submit();
}

void LineRunner::AddUnread(const Where& where, std::string_view reason) {
  if (threads_.empty()) {
    Answer(session_.FailUnreadLine(where, reason));
    return;
  }
  if (!gathering_) gathering_ = std::make_unique<Batch>();
  Batch& batch = *gathering_;
  batch.items.push_back(
      Batch::Item{Batch::Kind::kUnread, true, batch.text.size(), reason.size(), where});
  batch.text.append(reason);
  if (batch.items.size() >= kBatchLines) Submit();
}

void LineRunner::Drain() {
  Settle();
  out_.Flush();
}

void LineRunner::Settle() {
  if (gathering_) {
    // The lines not yet sent are calculated here while the threads finish
    // theirs, rather than handed over and waited for.
    if (!here_) {
      here_sink_ = std::make_unique<BatchSink>();
      here_.emplace(options_, definitions_, *here_sink_, /*ahead=*/true);
    }
    Calculate(*gathering_, *here_, *here_sink_);
  }
  WriteReady(0);
  if (gathering_) {
    Write(*gathering_);
    gathering_.reset();
  }
}

void LineRunner::Submit() {
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(gathering_.get());
    sent_.push_back(std::move(gathering_));
  }
  work_.notify_one();
  // Write what is done; past the bound, wait for the oldest batch.
  WriteReady(most_sent_);
}

void LineRunner::WriteReady(std::size_t keep_at_most) {
  while (true) {
    std::unique_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      if (sent_.empty()) return;
      if (!sent_.front()->done) {
        if (sent_.size() <= keep_at_most) return;
        done_.wait(lock, [this] { return sent_.front()->done; });
      }
      batch = std::move(sent_.front());
      sent_.pop_front();
    }
    Write(*batch);
  }
}

void LineRunner::Write(Batch& batch) {
  if (batch.failure) std::rethrow_exception(batch.failure);
  // The bytes of the lines calculated ahead go out together, up to where a
  // report or a line calculated now must come between them.
  const std::string_view out = batch.out;
  std::size_t written = 0;
  std::size_t report = 0;
  for (std::size_t i = 0; i < batch.items.size(); ++i) {
    const Batch::Item& item = batch.items[i];
    const Batch::Answer& answer = batch.answers[i];
    for (; report < answer.reports_end; ++report) {
      const Batch::Report& r = batch.reports[report];
      out_.Write(out.substr(written, r.at - written));
      written = r.at;
      direct_.Report(r.message);
    }
    if (!answer.result.needs_order) {
      Answer(answer.result);
      continue;
    }
    out_.Write(out.substr(written, answer.out_end - written));
    written = answer.out_end;
    const std::string_view text = batch.TextOf(item);
    if (item.kind == Batch::Kind::kUnread) {
      Answer(session_.FailUnreadLine(item.where, text));
    } else {
      Answer(item.input_line ? session_.CalculateInputLine(text, item.where)
                             : session_.Calculate(text, item.where));
    }
  }
  out_.Write(out.substr(written));
}

void LineRunner::Answer(const LineResult& result) {
  all_calculated_ &= result.calculated;
  // A line answered by the calling thread's session has set ans itself; the
  // same value again changes nothing.
  if (result.value) session_.Succeeded(*result.value);
}

void LineRunner::Calculate(Batch& batch, Session& ahead, BatchSink& sink) const {
  sink.Into(&batch);
  batch.answers.reserve(batch.items.size());
  for (const Batch::Item& item : batch.items) {
    const std::size_t out_mark = batch.out.size();
    const std::size_t reports_mark = batch.reports.size();
    LineResult result = LineResult::InTurn();
    if (item.kind == Batch::Kind::kAhead && out_mark <= kMostKeptOfABatch) {
      const std::string_view text = batch.TextOf(item);
      sink.StartLine();
      try {
        result = item.input_line ? ahead.CalculateInputLine(text, item.where)
                                 : ahead.Calculate(text, item.where);
      } catch (const TooLongToKeep&) {
        result = LineResult::InTurn();
      }
      if (result.needs_order) {
        batch.out.resize(out_mark);
        batch.reports.resize(reports_mark);
      }
    }
    batch.answers.push_back(Batch::Answer{result, batch.out.size(), batch.reports.size()});
  }
}

void LineRunner::Work() {
  BatchSink sink;
  std::optional<Session> ahead;
  while (true) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      batch = waiting_.front();
      waiting_.pop_front();
    }
    try {
      if (!ahead) ahead.emplace(options_, definitions_, sink, /*ahead=*/true);
      Calculate(*batch, *ahead, sink);
    } catch (...) {
      batch->failure = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      batch->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace tallix::cli
