#ifndef TALLIX_COMPONENT_PLAIN_PLAIN_PROGRAM_H_
#define TALLIX_COMPONENT_PLAIN_PLAIN_PROGRAM_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "component/plain/plain_text.h"
#include "component/rules/arithmetic.h"
#include "component/rules/flat_order.h"
#include "component/rules/group_pass.h"
#include "component/rules/operands.h"
#include "component/rules/operator_table.h"
#include "component/rules/text.h"
#include "component/rules/work_count.h"
#include "tallix/exceptions.h"
#include "tallix/real.h"

// A plain text (plain_text.h) compiled: the operations that the rules
// perform on it, in their order, on its numbers already read. Running the
// program asks the host for the names, computes, reports and throws exactly
// as the rewriting of the text does, step for step. An operation on two
// constants is computed while compiling when it reports nothing and raises
// nothing (the same operation on the same values, so the same bits); one
// that would report or raise is left to run, so that its events come at
// their moment. Only the work count of a folded operation remains, added
// before the next thing the host can see.
namespace tallix::detail {

// What a thread keeps between calculations, of the compiler's workspace and
// of the program a TTallix leaves behind, each: what a text of a few
// thousand characters needs (8,192 tokens of 8 bytes), so that short texts
// allocate nothing; what a longer text needed is given back, so that no
// thread holds more than this after it.
inline constexpr std::size_t kKeptBytesPerThread = std::size_t{64} << 10;

// The instruction format, in one place (16 bytes an instruction):
//
//   field      bits  meaning
//   code          3  what the instruction does (Code below)
//   a_last        1  kOperate: a is the register the kOperate before wrote,
//                    read from the value the run holds at hand
//   b_last        1  the same for b
//   ends_flat     1  kOperate: the operation ends its flat reduction (the
//                    message hook runs after it), in place of a kMessages
//   counted       1  kOperate: `work` holds the operation's own count too
//   no_overflow   1  kOperate: neither operand is a number beyond the range
//   op            8  kOperate: the operator's character
//   work         16  work counted before the instruction runs (at most
//                    kMaxWork; more goes into a kWork before it)
//   a, b      2x32  operands (PlainRef): kind 2 bits, negate 1, index 29
//   (word)       32  one word, read by the name of its use:
//                      kOperate: result_register(), the register written
//                      kWork: work_units(), the work the instruction counts
//
//   code       operands  does
//   kOperate   a, b      result_register() = a op b, the left operand read
//                        first
//   kRead      a         reads a (a number beyond the Real range raises)
//   kMessages  -         the end of a flat reduction: the message hook runs
//   kWork      -         counts work_units() units of work
//   kValue     a         the calculation gives a
//   kLoneName  a         the calculation gives the value of the lone name a
//
// An operand (PlainRef) is a constant, a register holding a value computed
// earlier, a name, or a number of the text beyond the Real range (which
// raises EOverflow when it is read); negated on reading, or not.
class PlainRef {
 public:
  // In the order of the run's table of what an operand is read from (the
  // constants, the registers, the names at hand): see PlainRun::Silent.
  enum class Kind : std::uint32_t { kConstant, kRegister, kName, kOverflow };
  static constexpr int kKindShift = 30;
  // Indices reach 2^29 - 1; a longer text does not compile.
  static constexpr std::uint32_t kMaxIndex = (std::uint32_t{1} << 29) - 1;

  constexpr PlainRef() = default;
  // Precondition: index <= kMaxIndex.
  constexpr PlainRef(Kind kind, std::uint32_t index, bool negate)
      : bits_(static_cast<std::uint32_t>(kind) << kKindShift | (negate ? kNegate : 0) | index) {
    assert(index <= kMaxIndex);
  }

  constexpr Kind kind() const { return static_cast<Kind>(bits_ >> kKindShift); }
  constexpr std::uint32_t index() const { return bits_ & kMaxIndex; }
  constexpr bool negate() const { return (bits_ & kNegate) != 0; }

 private:
  static constexpr std::uint32_t kNegate = std::uint32_t{1} << 29;
  static_assert((kMaxIndex | kNegate) + 1 == std::uint32_t{1} << kKindShift);
  std::uint32_t bits_ = 0;
};

// One instruction; the fields as the format above gives them. The word
// that a kOperate writes its result to and a kWork counts is private, read
// and written only by the name of the use its code gives it.
struct PlainInstruction {
  enum class Code : std::uint8_t {
    kOperate,
    kRead,
    kMessages,
    kWork,
    kValue,
    kLoneName,
  };
  // The most work one instruction counts before it runs.
  static constexpr std::uint32_t kMaxWork = 0xFFFF;

  Code code : 3 = Code::kOperate;
  // Read so, an operation that takes the one before's result need not wait
  // for it to go through memory.
  bool a_last : 1 = false;
  bool b_last : 1 = false;
  bool ends_flat : 1 = false;
  // So it is when neither operand can show the host anything (a name, or a
  // number that raises), so that nothing happens between the two counts.
  bool counted : 1 = false;
  // With the names at hand (see PlainRun) neither operand can then show
  // the host anything.
  bool no_overflow : 1 = false;
  char op = 0;
  std::uint16_t work = 0;
  PlainRef a{};
  PlainRef b{};

  // The flags of an instruction, as the format gives them.
  struct Flags {
    bool a_last = false;
    bool b_last = false;
    bool ends_flat = false;
    bool counted = false;
    bool no_overflow = false;
  };

  constexpr PlainInstruction() = default;
  // An instruction of any code but kWork; a kOperate writes its result to
  // `result_register`, any other code takes 0.
  constexpr PlainInstruction(Code code, Flags flags, char op, std::uint16_t work, PlainRef a,
                             PlainRef b, std::uint32_t result_register)
      : code(code),
        a_last(flags.a_last),
        b_last(flags.b_last),
        ends_flat(flags.ends_flat),
        counted(flags.counted),
        no_overflow(flags.no_overflow),
        op(op),
        work(work),
        a(a),
        b(b),
        word_(result_register) {
    assert(code != Code::kWork && (code == Code::kOperate || result_register == 0));
  }
  // A kWork counting `units` of work.
  static constexpr PlainInstruction Work(std::uint32_t units) {
    PlainInstruction in;
    in.code = Code::kWork;
    in.word_ = units;
    return in;
  }

  // kOperate: the register the operation's result is written to.
  std::uint32_t result_register() const {
    assert(code == Code::kOperate);
    return word_;
  }
  // kWork: the units of work it counts.
  std::uint32_t work_units() const {
    assert(code == Code::kWork);
    return word_;
  }

  // Whether the message hook runs once this instruction has run: the end
  // of a flat reduction.
  bool EndsFlat() const { return code == Code::kMessages || ends_flat; }

 private:
  std::uint32_t word_ = 0;
};

// 16 bytes an instruction: a compiled text stays within a few bytes a
// character.
static_assert(sizeof(PlainInstruction) == 16);

struct PlainProgram {
  // The text as it was tokenized (without a trailing '.', sign runs
  // folded): the names' text, and the tokens read again after an error.
  std::string text;
  std::vector<PlainInstruction> code;
  // The constants, each held as the double it is exactly.
  std::vector<double> constants;
  // The names, each once, in order of first appearance.
  std::vector<std::string> names;
  std::uint32_t registers = 0;
  // The value, when running the program computes nothing: every operation
  // was folded, no name is asked and no number read raises, so a run only
  // gives the message hook its turns and counts work.
  std::optional<Real> constant;
};

// Whether a run of a program whose constant value is `constant`
// (PlainProgram::constant) may give it without running: with no work
// bound, no cancel request and no message hook nothing can be shown or
// stop on the way.
inline bool GivesConstantAtOnce(const std::optional<Real>& constant, std::uint64_t max_work,
                                bool cancel_requested, bool has_hook) {
  return constant && max_work == 0 && !cancel_requested && !has_hook;
}
inline bool GivesConstantAtOnce(const PlainProgram& program, std::uint64_t max_work,
                                bool cancel_requested, bool has_hook) {
  return GivesConstantAtOnce(program.constant, max_work, cancel_requested, has_hook);
}

// Compiles `text` (without blanks and thousands separators) into
// `program`, reusing its storage; false when the text is not plain, and
// `program` is then unspecified. Reports nothing and raises nothing: a
// number of the text beyond the Real range raises when the program reads it.
bool CompilePlain(std::string_view text, PlainProgram& program);

// The pass over groups (rules/group_pass.h) on the tokens of a plain text
// as they are read (ReadPlainTokens), shared by the compiler and by a
// program run after an error: the tokens outside every closed group are
// kept in `kept`, and the group that a ')' closes is reduced by
// `reduce(tokens, end, group)` (the group's tokens are [group.start, end)
// of kept.data()), which gives true when the group left one token in its
// place and false when it kept its inside. `Group` is PlainGroupHead, or
// PlainGroup where the groups note their operators.
template <typename Group, typename Reduce>
class PlainGroupPass {
 public:
  PlainGroupPass(std::vector<PlainToken>& kept, std::vector<Group>& groups, Reduce& reduce)
      : tokens_(kept), groups_(groups), reduce_(reduce) {
    tokens_.clear();
    groups_.assign(1, Group{});  // the whole text, then each open group
  }

  // Inlined into the reading, which hands over every token (so is the
  // compiler's sink that calls it); Close, which reduces a group, is not.
  [[gnu::always_inline]] void Take(const PlainToken& t) { PassOverGroupItem(t, 0, *this); }

  static bool Opens(const PlainToken& t) { return t.kind == PlainToken::Kind::kOpen; }
  static bool Closes(const PlainToken& t) { return t.kind == PlainToken::Kind::kClose; }
  bool AnyOpen() const { return groups_.size() > 1; }
  void Open(const PlainToken& t) {
    // What the group leaves in its place stands after the operator.
    if (t.op != 0) groups_.back().Note(t.op, tokens_.size());
    groups_.emplace_back().OpenedBy(t, tokens_.size());
  }
  void Keep(const PlainToken& t) {
    if (t.op != 0) groups_.back().Note(t.op, tokens_.size());
    tokens_.push_back(t);
  }
  [[gnu::noinline]] bool Close(std::size_t) {
    const Group group = groups_.back();
    groups_.pop_back();
    if (reduce_(tokens_.data(), tokens_.size(), group)) {
      tokens_.resize(group.start + 1);
    } else {
      groups_.back().Adopt(group);  // a kept inside is part of the text around it now
    }
    return true;
  }

 private:
  std::vector<PlainToken>& tokens_;
  std::vector<Group>& groups_;
  Reduce& reduce_;
};

// The room of a run's values: on the stack up to kStack of them, else on
// the heap.
template <std::size_t kStack>
class RunFrame {
 public:
  explicit RunFrame(std::size_t size) {
    if (size > kStack) {
      large_.resize(size);
      data_ = large_.data();
    }
  }
  RunFrame(const RunFrame&) = delete;
  RunFrame& operator=(const RunFrame&) = delete;

  double* data() { return data_; }

 private:
  std::array<double, kStack> small_;
  std::vector<double> large_;
  double* data_ = small_.data();
};

// The work that a run of `program` counts when it finishes without an
// error, each name asked for once where it is read: the same for every
// such run, so a bound at least this large stops none of them.
std::uint64_t FinishedRunWork(const PlainProgram& program);

// Runs `program` with `host` answering. The host gives
//   CountsWork()            whether CountWork can stop the calculation (a
//                           bound, a cancel request); when it cannot, the
//                           run leaves the work it counts uncounted
//   CountWork(n)            adds to the work, throwing past the bound
//   NamesAtHand()           the values of all the names (as Ask gives
//                           them) when asking for them can show nothing and
//                           refuse nothing and no work is counted, so that
//                           they are read as constants are; else nullptr
//   Ask(program, i, value)  asks for names[i], its value given as the
//                           double of the Real (ToRealDouble); false when
//                           it was refused, after reporting it and stopping
//   OperationFailed(s)      reports a failed operation and stops
//   Messages()              runs the message hook
//   Finish(value)           ends the calculation with a value, or none
//   AskLoneName(program, i, negative)   the value of a lone name, or none
// and, for a host whose bound its handlers may change while the run goes
// (so that it always counts), optionally
//   kCountsInBlocks         true: the run counts in blocks (RunInBlocks)
//   HasMessages()           whether Messages() would run a message hook
template <typename Host>
class PlainRun {
 public:
  PlainRun(const PlainProgram& program, Host& host) : p_(program), host_(host) {}

  // <run> = each instruction in order, counted and stopped as the host asks
  void Run() {
    if constexpr (requires { Host::kCountsInBlocks; }) {
      static_assert(Host::kCountsInBlocks);
      RunInBlocks();
    } else if (host_.CountsWork()) {
      RunCounting<true, false>(nullptr);
    } else if (const double* names = host_.NamesAtHand()) {
      RunCounting<false, true>(names);
    } else {
      RunCounting<false, false>(nullptr);
    }
  }

 private:
  template <bool kCounts, bool kNamesAtHand>
  void RunCounting(const double* names) {
    static_assert(!(kCounts && kNamesAtHand), "names are at hand only when nothing counts");
    // Values travel as the doubles that they are exactly, in registers
    // and in memory (numbers/real_arithmetic.h).
    RunFrame<8> room(p_.registers);
    double* const registers = room.data();
    // What an operand that shows the host nothing is read from, by its
    // kind: the constants, the registers, or the names at hand.
    const Silent silent = {p_.constants.data(), registers, names};
    const PlainInstruction* const code = p_.code.data();
    const std::size_t n = p_.code.size();
    double last = 0;  // the result of the last operation
    for (std::size_t k = 0; k < n; ++k) {
      const PlainInstruction& in = code[k];
      if (kCounts && in.work != 0) host_.CountWork(in.work);
      if (in.code == PlainInstruction::Code::kOperate) [[likely]] {
        double a = 0;
        double b = 0;
        if (in.counted || (kNamesAtHand && in.no_overflow)) {
          // Neither operand can show the host anything: read in any order
          // (a plain text has no postfix operator, so b is one).
          a = in.a_last ? Signed(last, in.a) : ReadSilent(silent, in.a);
          b = in.b_last ? Signed(last, in.b) : ReadSilent(silent, in.b);
        } else {
          if (!ResolveOperands(
                  U(in.op),
                  [&] {
                    a = in.a_last ? Signed(last, in.a) : Read<kNamesAtHand>(silent, in.a);
                    return accepted_;
                  },
                  [&] {
                    b = in.b_last ? Signed(last, in.b) : Read<kNamesAtHand>(silent, in.b);
                    return accepted_;
                  })) {
            return AfterError(k);
          }
          if (kCounts) host_.CountWork(kStepWork);
        }
        double result = 0;
        const OpStatus status = ComputeValues(a, CodeOf(in.op), b, result);
        if (status != OpStatus::kOk) [[unlikely]] {
          host_.OperationFailed(status);
          return AfterError(k);
        }
        registers[in.result_register()] = result;
        last = result;
        if (in.ends_flat) host_.Messages();
        continue;
      }
      switch (in.code) {
        case PlainInstruction::Code::kOperate:
          break;
        case PlainInstruction::Code::kRead:
          Read<kNamesAtHand>(silent, in.a);
          break;
        case PlainInstruction::Code::kMessages:
          host_.Messages();
          break;
        case PlainInstruction::Code::kWork:
          if (kCounts) host_.CountWork(in.work_units());
          break;
        case PlainInstruction::Code::kValue:
          host_.Finish(FromRealDouble(Read<kNamesAtHand>(silent, in.a)));
          return;
        case PlainInstruction::Code::kLoneName:
          host_.Finish(host_.AskLoneName(p_, in.a.index(), in.a.negate()));
          return;
      }
    }
  }

  // Indexed by PlainRef::Kind.
  using Silent = std::array<const double*, 3>;
  static_assert(static_cast<int>(PlainRef::Kind::kConstant) == 0 &&
                static_cast<int>(PlainRef::Kind::kRegister) == 1 &&
                static_cast<int>(PlainRef::Kind::kName) == 2);

  // What RunCounting<true, false> does, but the work between two things the
  // host can see (a name asked, a report, a message hook's turn, what an
  // operation raises, the value given) is counted at once, before the
  // second: no handler runs in between, so the bound cannot change there
  // and a count past it stops the run with the same events before it.
  // Without a message hook, a flat reduction's end shows nothing either: a
  // cancel request is seen at the next count, at most kBlockSteps
  // instructions on.
  void RunInBlocks() {
    RunFrame<8> room(p_.registers);
    double* const registers = room.data();
    const Silent silent = {p_.constants.data(), registers, nullptr};
    const PlainInstruction* const code = p_.code.data();
    const std::size_t n = p_.code.size();
    double last = 0;
    std::size_t block_left = kBlockSteps;
    try {
      for (std::size_t k = 0; k < n; ++k) {
        const PlainInstruction& in = code[k];
        pending_ += in.work;
        if (in.code == PlainInstruction::Code::kOperate) [[likely]] {
          double a = 0;
          double b = 0;
          if (in.counted) {
            a = in.a_last ? Signed(last, in.a) : ReadSilent(silent, in.a);
            b = in.b_last ? Signed(last, in.b) : ReadSilent(silent, in.b);
          } else {
            if (!ResolveOperands(
                    U(in.op),
                    [&] {
                      a = in.a_last ? Signed(last, in.a) : ReadInBlocks(silent, in.a);
                      return accepted_;
                    },
                    [&] {
                      b = in.b_last ? Signed(last, in.b) : ReadInBlocks(silent, in.b);
                      return accepted_;
                    })) {
              return AfterError(k);  // refused after a count: nothing pending
            }
            pending_ += kStepWork;
          }
          double result = 0;
          const OpStatus status = ComputeValues(a, CodeOf(in.op), b, result);
          if (status != OpStatus::kOk) [[unlikely]] {
            CountPending();
            host_.OperationFailed(status);
            return AfterError(k);
          }
          registers[in.result_register()] = result;
          last = result;
          if (in.ends_flat && host_.HasMessages()) [[unlikely]] {
            CountPending();
            host_.Messages();
          }
          if (--block_left == 0) [[unlikely]] {
            block_left = kBlockSteps;
            CountPending();
          }
          continue;
        }
        switch (in.code) {
          case PlainInstruction::Code::kOperate:
            break;
          case PlainInstruction::Code::kRead:
            ReadInBlocks(silent, in.a);
            break;
          case PlainInstruction::Code::kMessages:
            CountPending();
            host_.Messages();
            break;
          case PlainInstruction::Code::kWork:
            pending_ += in.work_units();
            break;
          case PlainInstruction::Code::kValue: {
            const double value = ReadInBlocks(silent, in.a);
            CountPending();
            host_.Finish(FromRealDouble(value));
            return;
          }
          case PlainInstruction::Code::kLoneName:
            CountPending();
            host_.Finish(host_.AskLoneName(p_, in.a.index(), in.a.negate()));
            return;
        }
      }
    } catch (...) {
      // What an operation raised comes after the work before it; a count
      // that throws leaves nothing pending.
      if (pending_ != 0) CountPending();
      throw;
    }
  }

  // Instructions between two counts of a run in blocks, so that a cancel
  // request is seen and a bound passed stops the run within them.
  static constexpr std::size_t kBlockSteps = 4096;

  // Counts the work pending in a run in blocks.
  void CountPending() {
    const std::uint64_t amount = pending_;
    pending_ = 0;
    host_.CountWork(amount);
  }

  // Read in a run in blocks: the work pending is counted before a name is
  // asked or a number beyond the Real range raises.
  [[gnu::always_inline]] double ReadInBlocks(const Silent& silent, PlainRef ref) {
    if (ref.kind() == PlainRef::Kind::kConstant || ref.kind() == PlainRef::Kind::kRegister) {
      return ReadSilent(silent, ref);
    }
    CountPending();
    return ReadRare(ref);
  }

  // The value of `ref` when it holds `value` (FlipSign: no branch on a zero).
  static double Signed(double value, PlainRef ref) {
    return ref.negate() ? FlipSign(value) : value;
  }

  // The value of a constant, a register or a name at hand.
  [[gnu::always_inline]] static double ReadSilent(const Silent& silent, PlainRef ref) {
    return Signed(silent[static_cast<std::size_t>(ref.kind())][ref.index()], ref);
  }

  // The value of an operand; a name the host refuses clears accepted_.
  // Constants, registers and names at hand are read here; names asked for
  // and numbers beyond the Real range out of line.
  template <bool kNamesAtHand>
  [[gnu::always_inline]] double Read(const Silent& silent, PlainRef ref) {
    if (ref.kind() == PlainRef::Kind::kConstant || ref.kind() == PlainRef::Kind::kRegister ||
        (kNamesAtHand && ref.kind() == PlainRef::Kind::kName)) {
      return ReadSilent(silent, ref);
    }
    return ReadRare(ref);
  }

  double ReadRare(PlainRef ref) {
    if (ref.kind() == PlainRef::Kind::kOverflow) throw EOverflow();
    double value = 0;
    accepted_ = host_.Ask(p_, ref.index(), value);
    if (!accepted_) return 0;
    return Signed(value, ref);
  }

 public:
  // The rest of the calculation once an error has stopped the operation
  // code[k]: the group that holds it keeps its inside, and every group
  // after it resolves the operands of its first operation, as the
  // rewriting does; nothing more is computed. The failed group is found by
  // its place among the flat reductions that ended before it (only a group
  // with an operator has one); an error in the whole text's leaves nothing
  // to do.
  void AfterError(std::size_t k) {
    std::size_t ended = 0;
    for (std::size_t j = 0; j < k; ++j) ended += p_.code[j].EndsFlat();
    std::vector<PlainToken> tokens;
    std::vector<PlainGroup> groups;
    std::unordered_map<std::string_view, std::uint32_t> index;
    for (std::uint32_t i = 0; i < p_.names.size(); ++i) index.emplace(p_.names[i], i);
    std::size_t reduced = 0;  // groups with an operator closed so far
    bool failed = false;      // the failed group has closed
    auto reduce = [&](PlainToken* t, std::size_t end, const PlainGroup& group) {
      const std::size_t start = group.start;
      if (!failed) {
        if (end - start == 1) return true;  // a lone operand stays as it is
        if (reduced++ < ended) {
          // Reduced before the error: a value.
          t[start].kind = PlainToken::Kind::kNumber;
          t[start].overflows = false;
          return true;
        }
        failed = true;
        return false;
      }
      host_.CountWork(kStepWork);
      if (end - start == 1) {
        if (t[start].kind == PlainToken::Kind::kNumber && t[start].overflows) throw EOverflow();
        return true;
      }
      // The first operation of the highest level present: its operands are
      // resolved, then the flag stops it.
      const std::size_t i = FirstInFlatOrder(kHighestLevel, std::uint32_t{0},
                                             [&](int level) { return group.FirstOperator(level); });
      // Nothing to clear: a calculation gives Value only at its end.
      FirstOperationAfterError(
          U(t[i].op), [&] { return ResolveAfterError(t[i - 1], index); },
          [&] { return ResolveAfterError(t[i], index); }, [] {});
      return false;
    };
    PlainGroupPass<PlainGroup, decltype(reduce)> pass(tokens, groups, reduce);
    ReadPlainTokens(
        p_.text, [&pass](const PlainToken& t) { pass.Take(t); }, nullptr);
  }

 private:
  bool ResolveAfterError(const PlainToken& t,
                         const std::unordered_map<std::string_view, std::uint32_t>& index) {
    if (t.kind != PlainToken::Kind::kNumber) {
      double ignored = 0;
      return host_.Ask(p_, index.find(PlainOperandText(p_.text, t))->second, ignored);
    }
    if (t.overflows) throw EOverflow();
    return true;
  }

  const PlainProgram& p_;
  Host& host_;
  bool accepted_ = true;       // false once the host refused a name
  std::uint64_t pending_ = 0;  // work not yet counted, in a run in blocks
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_PLAIN_PROGRAM_H_
