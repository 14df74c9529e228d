#ifndef TALLIX_COMPONENT_PLAIN_STEP_PLACES_H_
#define TALLIX_COMPONENT_PLAIN_STEP_PLACES_H_

#include <cstdint>
#include <optional>

// What the decoded runs of a plain program (lean_program.h for a Formula,
// call_program.h for Calculate again) share: where a step's operand is, and
// a dispatch code that holds the places of both operands beside the
// operation, so that a run reads each operand without deciding where from.
namespace tallix::detail {

// The program's constants, the frame, or the result of the step before,
// still at hand.
enum class StepPlace : std::uint8_t { kConstant, kFrame, kLast };

// The dispatch code of operation `op` (an enum of the run's own) with the
// places of its operands.
template <typename Op>
constexpr std::uint8_t StepCode(Op op, StepPlace a = {}, StepPlace b = {}) {
  return static_cast<std::uint8_t>(static_cast<int>(op) * 9 + static_cast<int>(a) * 3 +
                                   static_cast<int>(b));
}

// The operations a decoded run computes in line, on each pair of places;
// they open each run's own enum of operations, in this order.
enum class StepArithmetic : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide };

// The in-line operation of operator `op`; none for one the run computes
// otherwise.
constexpr std::optional<StepArithmetic> StepArithmeticOf(char op) {
  switch (op) {
    case '+':
      return StepArithmetic::kAdd;
    case '-':
      return StepArithmetic::kSubtract;
    case '*':
      return StepArithmetic::kMultiply;
    case '/':
      return StepArithmetic::kDivide;
    default:
      return std::nullopt;
  }
}

// The run's operation (an enum that opens with the four) of `arithmetic`.
template <typename Op>
constexpr Op StepOp(StepArithmetic arithmetic) {
  static_assert(static_cast<int>(Op::kAdd) == 0 && static_cast<int>(Op::kSubtract) == 1 &&
                static_cast<int>(Op::kMultiply) == 2 && static_cast<int>(Op::kDivide) == 3);
  return static_cast<Op>(arithmetic);
}

}  // namespace tallix::detail

// The nine cases of an arithmetic step OP, one for each pair of places of
// its operands, each computing COMPUTE on `a` and `b` into the run's
// result. They read the run's `k` (the constants), `frame`, `last` (the
// value at hand) and `s` (the step), and need kK, kF and kL for the three
// places and `Op` for the run's operations.
#define TALLIX_STEP_PLACES(OP, PA, A, PB, B, COMPUTE) \
  case ::tallix::detail::StepCode(OP, PA, PB): {      \
    const double a = A;                               \
    const double b = B;                               \
    COMPUTE;                                          \
    break;                                            \
  }
#define TALLIX_STEP_ARITHMETIC(OP, COMPUTE)                         \
  TALLIX_STEP_PLACES(OP, kK, k[s->a], kK, k[s->b], COMPUTE)         \
  TALLIX_STEP_PLACES(OP, kK, k[s->a], kF, frame[s->b], COMPUTE)     \
  TALLIX_STEP_PLACES(OP, kK, k[s->a], kL, last, COMPUTE)            \
  TALLIX_STEP_PLACES(OP, kF, frame[s->a], kK, k[s->b], COMPUTE)     \
  TALLIX_STEP_PLACES(OP, kF, frame[s->a], kF, frame[s->b], COMPUTE) \
  TALLIX_STEP_PLACES(OP, kF, frame[s->a], kL, last, COMPUTE)        \
  TALLIX_STEP_PLACES(OP, kL, last, kK, k[s->b], COMPUTE)            \
  TALLIX_STEP_PLACES(OP, kL, last, kF, frame[s->b], COMPUTE)        \
  TALLIX_STEP_PLACES(OP, kL, last, kL, last, COMPUTE)

#endif  // TALLIX_COMPONENT_PLAIN_STEP_PLACES_H_
