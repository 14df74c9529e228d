// The decoding of a plain program for Calculate again: each instruction's
// operands resolved to places, its names to asks before it.
#include "component/plain/call_program.h"

#include <limits>
#include <optional>

#include "component/rules/text.h"
#include "component/rules/work_count.h"

namespace tallix::detail {
namespace {

using Op = CallStep::Op;
using Place = CallStep::Place;

class CallMaker {
 public:
  CallMaker(const PlainProgram& p, CallProgram& call) : p_(p), call_(call) {}

  bool Make() {
    call_.steps.clear();
    if (p_.code.size() > kMaxCallInstructions) return false;
    // The registers, then a slot for each operand of the operation being
    // read: an operand asked or negated is read from its slot.
    call_.frame = p_.registers + 2;
    for (std::uint32_t k = 0; k < p_.code.size(); ++k) {
      const PlainInstruction& in = p_.code[k];
      work_ += in.work;
      switch (in.code) {
        case PlainInstruction::Code::kOperate:
          if (!Operate(in)) return false;
          break;
        case PlainInstruction::Code::kRead:
          return false;  // a number beyond the Real range: it raises
        case PlainInstruction::Code::kMessages:
          Emit({.code = CallStep::Code(Op::kMessages)});
          break;
        case PlainInstruction::Code::kWork:
          work_ += in.work_units();
          break;
        case PlainInstruction::Code::kValue: {
          const PlainRef a = in.a;
          if (a.kind() != PlainRef::Kind::kConstant && a.kind() != PlainRef::Kind::kRegister) {
            return false;
          }
          const Operand o = AtHand(Resolve(a, 0));
          Emit({.code = CallStep::Code(Op::kValue, o.place), .a = o.index});
          return true;
        }
        case PlainInstruction::Code::kLoneName:
          if (in.a.kind() != PlainRef::Kind::kName) return false;
          Emit({.code = CallStep::Code(Op::kLoneName),
                .flags = static_cast<std::uint8_t>(in.a.negate()),
                .a = in.a.index()});
          return true;
      }
    }
    return false;  // a program ends with its value
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  struct Operand {
    Place place = Place::kConstant;
    std::uint32_t index = 0;
  };

  // Where an operation reads `ref`: a name is asked into slot `slot` (0 or
  // 1) first, a register read negated is negated into it.
  Operand Resolve(PlainRef ref, int slot) {
    const std::uint32_t own = p_.registers + static_cast<std::uint32_t>(slot);
    switch (ref.kind()) {
      case PlainRef::Kind::kConstant:
        return {Place::kConstant, ref.index()};
      case PlainRef::Kind::kRegister: {
        // At hand, if it is, only once every step before the operation is
        // written (Operate): a negation takes the place of what is at hand.
        const Operand reg{Place::kFrame, ref.index()};
        if (!ref.negate()) return reg;
        const Operand from = AtHand(reg);
        Emit({.code = CallStep::Code(Op::kNegate, from.place), .a = from.index, .dst = own});
        last_ = own;
        return {Place::kFrame, own};
      }
      case PlainRef::Kind::kName:
        // The operation before stays at hand: an ask writes only its slot.
        Emit({.code = CallStep::Code(Op::kAsk),
              .flags = static_cast<std::uint8_t>(ref.negate()),
              .a = ref.index(),
              .dst = own});
        return {Place::kFrame, own};
      case PlainRef::Kind::kOverflow:
        break;
    }
    return {Place::kConstant, kNone};
  }

  // `o` read from the result of the step before when that step wrote it.
  Operand AtHand(Operand o) const {
    if (o.place == Place::kFrame && o.index == last_) return {Place::kLast, 0};
    return o;
  }

  bool Operate(const PlainInstruction& in) {
    // (An operator is a character below 0x80: the step keeps it beside a flag.)
    if (IsPostfixOperator(U(in.op)) || static_cast<unsigned char>(in.op) >= CallStep::kEndsFlat ||
        in.a.kind() == PlainRef::Kind::kOverflow || in.b.kind() == PlainRef::Kind::kOverflow) {
      return false;
    }
    // As the plain run: the left operand resolved first, then the right.
    Operand a = Resolve(in.a, 0);
    Operand b = Resolve(in.b, 1);
    // Either is at hand when it is the last written.
    a = AtHand(a);
    b = AtHand(b);
    if (!in.counted) work_ += kStepWork;  // once both are resolved
    const std::optional<StepArithmetic> arithmetic = StepArithmeticOf(in.op);
    const Op op = arithmetic ? StepOp<Op>(*arithmetic) : Op::kCompute;
    const std::uint32_t dst = in.result_register();
    const std::uint8_t op_char = op == Op::kCompute ? static_cast<std::uint8_t>(in.op) : 0;
    Emit({.code = CallStep::Code(op, a.place, b.place),
          .flags = static_cast<std::uint8_t>(op_char | (in.ends_flat ? CallStep::kEndsFlat : 0)),
          .a = a.index,
          .b = b.index,
          .dst = dst});
    last_ = dst;
    return true;
  }

  // Writes `step` with the work since the step before (in kWork steps
  // before it, past what one step counts).
  void Emit(CallStep step) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint16_t>::max();
    while (work_ > kMost) {
      call_.steps.push_back(
          {.code = CallStep::Code(Op::kWork), .work = static_cast<std::uint16_t>(kMost)});
      work_ -= kMost;
    }
    step.work = static_cast<std::uint16_t>(work_);
    work_ = 0;
    call_.steps.push_back(step);
  }

  const PlainProgram& p_;
  CallProgram& call_;
  std::uint64_t work_ = 0;      // the work since the last step written
  std::uint32_t last_ = kNone;  // the frame slot the last operation or negation wrote
};

}  // namespace

// <call program> = each instruction's asks, negations and operation, in its order
bool MakeCallProgram(const PlainProgram& program, CallProgram& call) {
  if (CallMaker(program, call).Make()) return true;
  call.steps.clear();
  return false;
}

}  // namespace tallix::detail
