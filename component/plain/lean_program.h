#ifndef TALLIX_COMPONENT_PLAIN_LEAN_PROGRAM_H_
#define TALLIX_COMPONENT_PLAIN_LEAN_PROGRAM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "component/plain/plain_program.h"
#include "component/plain/step_places.h"

// A plain program (plain_program.h) decoded once more for the run that
// nothing can see on its way: every name at hand (given by position, none
// beyond the Real range), no work counted, no cancel flag, no message hook.
// Such a run shows the host nothing until it ends, so it may decline at any
// step: an operation that would report or raise gives up the run, and the
// caller runs the plain program, which shows what happens exactly as before
// (the values are the same, so is everything the run computes on them).
//
// Each step is one dispatch: its code tells the operation and where each
// operand is (a constant, a slot of the frame, or the result of the step
// before, still at hand), so that nothing is decoded while running. The
// frame holds the names, the names read negated (filled once per run), and
// the registers.
namespace tallix::detail {

struct LeanStep {
  using Place = StepPlace;
  enum class Op : std::uint8_t {
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kCompute,    // `op` on a and b by ComputeValues: ^ % = < >
    kPowerLoop,  // a ^ n: b = |n|, op = 1 for a negative n (PowerLoopExponent)
    kNegate,     // -a: a register read negated
    kValue,      // the calculation gives a
  };

  // The dispatch code of an operation with its operands' places; the four
  // arithmetic operations take one code for each pair of places, the
  // others look at the places apart.
  static constexpr std::uint8_t Code(Op op, Place a, Place b) { return StepCode(op, a, b); }

  std::uint8_t code = 0;
  Place a_place = Place::kConstant;  // for the ops past kDivide
  Place b_place = Place::kConstant;
  char op = 0;            // kCompute: the operator
  std::uint32_t a = 0;    // constant or frame index of a
  std::uint32_t b = 0;    // of b
  std::uint32_t dst = 0;  // frame index written
};

static_assert(sizeof(LeanStep) == 16);

struct LeanProgram {
  std::vector<LeanStep> steps;
  std::vector<double> constants;
  std::uint32_t names = 0;  // frame[0, names): the names by position
  // frame[first] = -frame[second], before the first step.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> negated_names;
  std::uint32_t frame = 0;  // slots in all
  // Whether the last step gives the result of the one before, which a run
  // may then give at once.
  bool gives_last = false;
};

// Decodes `program` into `lean`; false when it holds what only the plain run
// can do (a number beyond the Real range to read).
bool MakeLean(const PlainProgram& program, LeanProgram& lean);

// A run of a lean program: its frame, into which the caller writes the
// names' values (each as the double of its Real), then the run. Allocates
// nothing unless the frame outgrows kStackSlots slots; up to kKeptSlots
// each thread keeps the room once taken (a run calls nothing that could
// start another meanwhile).
class LeanRun {
 public:
  static constexpr std::size_t kStackSlots = 64;
  static constexpr std::size_t kKeptSlots = 8192;  // 64 KB

  explicit LeanRun(const LeanProgram& lean) : lean_(lean) {
    if (lean.frame > kStackSlots) [[unlikely]] {
      frame_ = Larger();
    }
  }
  LeanRun(const LeanRun&) = delete;
  LeanRun& operator=(const LeanRun&) = delete;

  // Where the caller writes names[i] for name i.
  double* Names() { return frame_; }

  // The double of the value, or NaN (which no value is) when the run
  // declined: an operation that reports. What an operation throws
  // (EOverflow, EDivByZero) leaves it: that too is a decline. A double and
  // not an optional, which would come back through memory.
  double Run();

 private:
  double* Larger();

  const LeanProgram& lean_;
  std::array<double, kStackSlots> stack_;
  double* frame_ = stack_.data();
  std::unique_ptr<double[]> own_;
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_LEAN_PROGRAM_H_
