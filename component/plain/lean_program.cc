// The lean run: a plain program's operations with their operands' places
// resolved, one dispatch a step.
#include "component/plain/lean_program.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "component/numbers/real_arithmetic.h"
#include "component/rules/arithmetic.h"
#include "component/rules/negate.h"
#include "component/rules/operator_table.h"

namespace tallix::detail {
namespace {

using Op = LeanStep::Op;
using Place = LeanStep::Place;

class LeanMaker {
 public:
  LeanMaker(const PlainProgram& p, LeanProgram& lean) : p_(p), lean_(lean) {}

  bool Make() {
    lean_ = LeanProgram{};
    lean_.constants = p_.constants;
    lean_.names = static_cast<std::uint32_t>(p_.names.size());
    negated_.assign(p_.names.size(), kNone);
    next_ = lean_.names + p_.registers;
    for (const PlainInstruction& in : p_.code) {
      switch (in.code) {
        case PlainInstruction::Code::kOperate:
          if (!Operate(in)) return false;
          break;
        case PlainInstruction::Code::kRead:
          return false;  // a number beyond the Real range: it raises
        case PlainInstruction::Code::kMessages:
        case PlainInstruction::Code::kWork:
          break;  // nothing to show, nothing counted
        case PlainInstruction::Code::kValue:
        case PlainInstruction::Code::kLoneName: {
          const std::optional<Operand> a = Resolve(in.a);
          if (!a) return false;
          Emit(Op::kValue, *a, {}, 0);
          break;
        }
      }
    }
    lean_.frame = next_;
    if (lean_.steps.empty() || lean_.steps.back().code != LeanStep::Code(Op::kValue, {}, {})) {
      return false;
    }
    lean_.gives_last = lean_.steps.size() > 1 && lean_.steps.back().a_place == Place::kLast;
    return true;
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  struct Operand {
    Place place = Place::kConstant;
    std::uint32_t index = 0;
  };

  // Where `ref` is read from; a register read negated is negated into a
  // slot of its own first.
  std::optional<Operand> Resolve(PlainRef ref) {
    switch (ref.kind()) {
      case PlainRef::Kind::kConstant:
        return Operand{Place::kConstant, ref.index()};
      case PlainRef::Kind::kName: {
        if (!ref.negate()) return Operand{Place::kFrame, ref.index()};
        std::uint32_t& slot = negated_[ref.index()];
        if (slot == kNone) {
          slot = next_++;
          lean_.negated_names.emplace_back(slot, ref.index());
        }
        return Operand{Place::kFrame, slot};
      }
      case PlainRef::Kind::kRegister: {
        const Operand reg{Place::kFrame, lean_.names + ref.index()};
        if (!ref.negate()) return reg;
        const std::uint32_t slot = next_++;
        Emit(Op::kNegate, AtHand(reg), {}, slot);
        return Operand{Place::kFrame, slot};
      }
      case PlainRef::Kind::kOverflow:
        return std::nullopt;
    }
    return std::nullopt;
  }

  // `o` read from the result of the step before when that step wrote it.
  Operand AtHand(Operand o) const {
    if (o.place == Place::kFrame && o.index == last_) return Operand{Place::kLast, 0};
    return o;
  }

  bool Operate(const PlainInstruction& in) {
    const std::optional<Operand> a = Resolve(in.a);
    if (!a) return false;
    const std::optional<Operand> b = Resolve(in.b);
    if (!b) return false;
    const std::uint32_t dst = lean_.names + in.result_register();
    if (const std::optional<StepArithmetic> arithmetic = StepArithmeticOf(in.op)) {
      Emit(StepOp<Op>(*arithmetic), AtHand(*a), AtHand(*b), dst);
      return true;
    }
    if (in.op == '^' && b->place == Place::kConstant) {
      if (const std::optional<int> n = PowerLoopExponent(FromRealDouble(p_.constants[b->index]))) {
        Emit(Op::kPowerLoop, AtHand(*a), {}, dst, *n < 0 ? 1 : 0,
             static_cast<std::uint32_t>(*n < 0 ? -*n : *n));
        return true;
      }
    }
    Emit(Op::kCompute, AtHand(*a), AtHand(*b), dst, in.op);
    return true;
  }

  void Emit(Op op, Operand a, Operand b, std::uint32_t dst, char op_char = 0,
            std::optional<std::uint32_t> b_index = std::nullopt) {
    const bool arithmetic = op <= Op::kDivide;
    lean_.steps.push_back(LeanStep{
        .code = arithmetic ? LeanStep::Code(op, a.place, b.place) : LeanStep::Code(op, {}, {}),
        .a_place = a.place,
        .b_place = b.place,
        .op = op_char,
        .a = a.index,
        .b = b_index.value_or(b.index),
        .dst = dst});
    last_ = op == Op::kValue ? kNone : dst;
  }

  const PlainProgram& p_;
  LeanProgram& lean_;
  std::vector<std::uint32_t> negated_;  // by name: the slot of its negation
  std::uint32_t next_ = 0;              // the next slot past the registers
  std::uint32_t last_ = kNone;          // the slot the step before wrote
};

// a + b and a - b with their near path and exact ties in line; a / b
// declining a zero divisor (reported by the plain run).
[[gnu::always_inline]] inline double Add(double a, double b) { return RealDoubleAdd(a, b); }
[[gnu::always_inline]] inline double Sub(double a, double b) { return RealDoubleSub(a, b); }
[[gnu::always_inline]] inline double Mul(double a, double b) { return RealDoubleMul(a, b); }

}  // namespace

// <lean program> = a program decoded for a run that nothing sees on its way
bool MakeLean(const PlainProgram& program, LeanProgram& lean) {
  return LeanMaker(program, lean).Make();
}

double* LeanRun::Larger() {
  if (lean_.frame <= kKeptSlots) {
    thread_local std::vector<double> kept;
    if (kept.size() < lean_.frame) kept.resize(lean_.frame);
    return kept.data();
  }
  own_ = std::make_unique<double[]>(lean_.frame);
  return own_.get();
}

// <lean run> = each step on the frame's values, NaN when the run declines
// Aligned: the speed of its loop on a long program followed where the
// linker happened to place it (up to a tenth on the 1 KB sum).
[[gnu::aligned(128)]] double LeanRun::Run() {
  constexpr double kDeclines = std::numeric_limits<double>::quiet_NaN();
  const LeanProgram& lean = lean_;
  double* const frame = frame_;
  for (const auto& [slot, name] : lean.negated_names) frame[slot] = FlipSign(frame[name]);
  const double* const k = lean.constants.data();
  double last = 0;
  // An operand of a step that does not take its places from its code.
  const auto read = [k, frame](Place place, std::uint32_t index, double at_hand) {
    return place == Place::kConstant ? k[index] : place == Place::kFrame ? frame[index] : at_hand;
  };
  constexpr Place kK = Place::kConstant;
  constexpr Place kF = Place::kFrame;
  constexpr Place kL = Place::kLast;
  // The step whose result is the value, when the last step only gives it.
  const LeanStep* const gives =
      lean.gives_last ? lean.steps.data() + lean.steps.size() - 2 : nullptr;
  for (const LeanStep* s = lean.steps.data();; ++s) {
    double r = 0;
    switch (s->code) {
      TALLIX_STEP_ARITHMETIC(Op::kAdd, r = Add(a, b))
      TALLIX_STEP_ARITHMETIC(Op::kSubtract, r = Sub(a, b))
      TALLIX_STEP_ARITHMETIC(Op::kMultiply, r = Mul(a, b))
      TALLIX_STEP_ARITHMETIC(Op::kDivide, if (b == 0) return kDeclines; r = RealDoubleDiv(a, b))
      case LeanStep::Code(Op::kCompute, {}, {}):
        if (ComputeValues(read(s->a_place, s->a, last), CodeOf(s->op), read(s->b_place, s->b, last),
                          r) != OpStatus::kOk) {
          return kDeclines;
        }
        break;
      case LeanStep::Code(Op::kPowerLoop, {}, {}): {
        // As Power computes it: |n| - 1 stored products, then 1 over them.
        const double x = read(s->a_place, s->a, last);
        const bool negative = s->op != 0;
        if (negative && x == 0) return kDeclines;
        r = x;
        for (std::uint32_t i = 1; i < s->b; ++i) r = Mul(r, x);
        if (negative) r = RealDoubleDiv(1, r);
        break;
      }
      case LeanStep::Code(Op::kNegate, {}, {}):
        r = FlipSign(read(s->a_place, s->a, last));
        break;
      case LeanStep::Code(Op::kValue, {}, {}):
        return read(s->a_place, s->a, last);
      default:
        return kDeclines;
    }
    if (s == gives) return r;
    frame[s->dst] = r;
    last = r;
  }
}

}  // namespace tallix::detail
