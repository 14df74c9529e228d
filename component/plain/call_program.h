#ifndef TALLIX_COMPONENT_PLAIN_CALL_PROGRAM_H_
#define TALLIX_COMPONENT_PLAIN_CALL_PROGRAM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "component/numbers/real_arithmetic.h"
#include "component/plain/plain_program.h"
#include "component/plain/step_places.h"
#include "component/rules/arithmetic.h"
#include "component/rules/negate.h"
#include "component/rules/operator_table.h"

// A plain program (plain_program.h) decoded for Calculate again: each step
// one dispatch, as in the lean run (lean_program.h), but every name asked of
// the host where the plain run asks it, in the same order, and the work
// counted as it counts it. The work of the steps between two things the
// host can see (a name asked, a report, a message hook's turn, what an
// operation raises, the value given) is counted at once before the second:
// no handler runs in between, so the bound cannot change there, and a count
// past it stops the run with the same events before it. An operation that
// fails reports at its step, and the plain run's pass after an error
// (PlainRun::AfterError) does the rest. Without a message hook a cancel
// request is seen at the next count: a decoded program is short
// (kMaxCallInstructions), so within a few hundred microseconds.
namespace tallix::detail {

struct CallStep {
  using Place = StepPlace;
  enum class Op : std::uint8_t {
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kCompute,   // op() on a and b by ComputeValues
    kNegate,    // frame[dst] = -a
    kAsk,       // frame[dst] = name a, negated when negate(); refused: the pass after the error
    kMessages,  // the end of a flat reduction: the message hook's turn
    kWork,      // only counts its work
    kValue,     // the calculation gives a
    kLoneName,  // the calculation gives the value of the lone name a, negated when negate()
  };
  // Every kOperate of the plain program is one operation step, in order:
  // the one a step stands for is found by counting (PlainIndex).
  static constexpr bool IsOperation(Op op) { return op <= Op::kCompute; }

  // The dispatch code: an operation with the places of its operands.
  static constexpr std::uint8_t Code(Op op, Place a = {}, Place b = {}) {
    return StepCode(op, a, b);
  }
  static constexpr std::uint8_t kEndsFlat = 0x80;

  Op op() const { return static_cast<Op>(code / 9); }
  Place a_place() const { return static_cast<Place>(code % 9 / 3); }
  Place b_place() const { return static_cast<Place>(code % 3); }
  // An operation after which the message hook runs.
  bool ends_flat() const { return (flags & kEndsFlat) != 0; }
  // kCompute: the operator; kAsk, kLoneName: nonzero when negated.
  char op_char() const { return static_cast<char>(flags & ~kEndsFlat); }
  bool negate() const { return (flags & ~kEndsFlat) != 0; }

  std::uint8_t code = 0;
  std::uint8_t flags = 0;
  std::uint16_t work = 0;  // counted before the step
  std::uint32_t a = 0;     // constant or frame index, or a name's index
  std::uint32_t b = 0;
  std::uint32_t dst = 0;  // frame index written
};

// As a lean step: 16 bytes.
static_assert(sizeof(CallStep) == 16);

struct CallProgram {
  std::vector<CallStep> steps;
  std::uint32_t frame = 0;  // the plain registers, then two for operands
};

// The most instructions of a plain program decoded: past it a program runs
// as it is (PlainRun), so that a long text is not held twice.
inline constexpr std::size_t kMaxCallInstructions = std::size_t{1} << 16;

// Decodes `program` into `call`; false when it holds what only the plain
// run does (a number beyond the Real range, a postfix operator) or more
// than kMaxCallInstructions instructions.
bool MakeCallProgram(const PlainProgram& program, CallProgram& call);

// Runs `call`, decoded from `plain`, with `host` answering as PlainRun's
// host does, with HasMessages(), and Ask(program, i, value, work) counting
// `work` before the name.
template <typename Host>
class CallRun {
 public:
  CallRun(const PlainProgram& plain, const CallProgram& call, Host& host)
      : plain_(plain), call_(call), host_(host) {}

  // <call run> = each step on the frame, the work counted before each thing the host sees
  void Run() {
    RunFrame<16> room(call_.frame);
    double* const frame = room.data();
    const double* const k = plain_.constants.data();
    double last = 0;
    // Whether a message hook is set: a handler or the hook itself may set
    // one, so it is looked at again after each.
    bool hook = host_.HasMessages();
    using Op = CallStep::Op;
    using Place = CallStep::Place;
    constexpr Place kK = Place::kConstant;
    constexpr Place kF = Place::kFrame;
    constexpr Place kL = Place::kLast;
    const auto read = [k, frame](Place place, std::uint32_t index, double at_hand) {
      return place == kK ? k[index] : place == kF ? frame[index] : at_hand;
    };
    // The codes of `op` with every pair of places, which the step gives.
#define TALLIX_CALL_ANY_PLACES(OP) \
  case CallStep::Code(OP, kK, kK): \
  case CallStep::Code(OP, kK, kF): \
  case CallStep::Code(OP, kK, kL): \
  case CallStep::Code(OP, kF, kK): \
  case CallStep::Code(OP, kF, kF): \
  case CallStep::Code(OP, kF, kL): \
  case CallStep::Code(OP, kL, kK): \
  case CallStep::Code(OP, kL, kF): \
  case CallStep::Code(OP, kL, kL)
    try {
      for (const CallStep* s = call_.steps.data();; ++s) {
        pending_ += s->work;
        double r = 0;
        switch (s->code) {
          TALLIX_STEP_ARITHMETIC(Op::kAdd, r = RealDoubleAdd(a, b))
          TALLIX_STEP_ARITHMETIC(Op::kSubtract, r = RealDoubleSub(a, b))
          TALLIX_STEP_ARITHMETIC(Op::kMultiply, r = RealDoubleMul(a, b))
          TALLIX_STEP_ARITHMETIC(Op::kDivide,
                                 if (b == 0) return Failed(OpStatus::kDivideByZero, *s);
                                 r = RealDoubleDiv(a, b))
          TALLIX_CALL_ANY_PLACES(Op::kCompute) : {
            const OpStatus status =
                ComputeValues(read(s->a_place(), s->a, last), CodeOf(s->op_char()),
                              read(s->b_place(), s->b, last), r);
            if (status != OpStatus::kOk) [[unlikely]] {
              return Failed(status, *s);
            }
            break;
          }
          TALLIX_CALL_ANY_PLACES(Op::kNegate) : r = FlipSign(read(s->a_place(), s->a, last));
          break;
          case CallStep::Code(Op::kAsk): {
            double value = 0;
            const std::uint64_t work = std::exchange(pending_, 0);
            if (!host_.Ask(plain_, s->a, value, work)) {
              return PlainRun<Host>(plain_, host_).AfterError(PlainIndex(s));
            }
            hook = host_.HasMessages();
            frame[s->dst] = s->negate() ? FlipSign(value) : value;
            continue;  // the operation before is still at hand
          }
          case CallStep::Code(Op::kMessages):
            if (hook) {
              CountPending();
              host_.Messages();
              hook = host_.HasMessages();
            }
            continue;
          case CallStep::Code(Op::kWork):
            continue;
            TALLIX_CALL_ANY_PLACES(Op::kValue) : {
              const double value = read(s->a_place(), s->a, last);
              CountPending();
              host_.Finish(FromRealDouble(value));
              return;
            }
          case CallStep::Code(Op::kLoneName):
            CountPending();
            host_.Finish(host_.AskLoneName(plain_, s->a, s->negate()));
            return;
          default:
            return;  // no such step is made
        }
#undef TALLIX_CALL_ANY_PLACES
        frame[s->dst] = r;
        last = r;
        if (hook && s->ends_flat()) [[unlikely]] {
          CountPending();
          host_.Messages();
          hook = host_.HasMessages();
        }
      }
    } catch (...) {
      // What an operation raised comes after the work before it; a count
      // that throws leaves nothing pending.
      if (pending_ != 0) CountPending();
      throw;
    }
  }

 private:
  void CountPending() {
    const std::uint64_t amount = pending_;
    pending_ = 0;
    host_.CountWork(amount);
  }

  // An operation that failed: reported after the work before it, then the
  // pass after the error.
  [[gnu::noinline]] void Failed(OpStatus status, const CallStep& s) {
    CountPending();
    host_.OperationFailed(status);
    PlainRun<Host>(plain_, host_).AfterError(PlainIndex(&s));
  }

  // The plain instruction of the operation step `s`, or of the operation
  // that an ask `s` resolves an operand of: the n-th kOperate for the n-th
  // operation step from `s` on.
  [[gnu::noinline]] std::size_t PlainIndex(const CallStep* s) const {
    std::size_t n = 0;
    for (const CallStep* t = call_.steps.data(); t != s; ++t) n += CallStep::IsOperation(t->op());
    for (std::size_t k = 0; k < plain_.code.size(); ++k) {
      if (plain_.code[k].code != PlainInstruction::Code::kOperate) continue;
      if (n-- == 0) return k;
    }
    return plain_.code.size();  // no such step is made
  }

  const PlainProgram& plain_;
  const CallProgram& call_;
  Host& host_;
  std::uint64_t pending_ = 0;  // work not yet counted
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_CALL_PROGRAM_H_
