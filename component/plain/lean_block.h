#ifndef TALLIX_COMPONENT_PLAIN_LEAN_BLOCK_H_
#define TALLIX_COMPONENT_PLAIN_LEAN_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <utility>

#include "component/plain/lean_program.h"

// A lean program (lean_program.h) run on a block of rows at once: each step
// applied to every row of the block before the next, so that the rows'
// operations, independent of one another, fill the processor's vector
// lanes and hide the rounding's latency. A lane decides only what the near
// path and an exact sum decide; a row any step of which the block cannot
// finish (a rounding to decline, a report, what an operation raises) is
// marked, and the caller finishes it by the scalar path, so that every row
// is what the value-only call gives.
namespace tallix::detail {

// Rows in a block: 64 lanes of 8 bytes for each slot of the frame.
inline constexpr std::size_t kBlockRows = 64;

// What a kernel reads of a lean program: plain pointers, so that a kernel
// compiled for wider instructions calls no function that another file
// also compiles (lean_block_kernel.inc).
struct LeanBlockProgram {
  const LeanStep* steps;
  std::size_t step_count;
  const double* constants;
  const std::pair<std::uint32_t, std::uint32_t>* negated_names;
  std::size_t negated_count;
};

// Runs `lean` on the kBlockRows rows whose names the caller wrote into
// `frame` (lean.frame * kBlockRows doubles; name i of row r at
// frame[i * kBlockRows + r], as the double of its Real): values[r] gets the
// row's value, and declined[r] is nonzero for a row the block could not
// finish (left as the caller set it otherwise: a row marked before, for a
// name it cannot give, stays marked). Uses the processor's widest vector
// instructions that this build has a kernel for, unless `portable`.
void RunLeanBlock(const LeanProgram& lean, double* frame, double* values, std::uint64_t* declined,
                  bool portable);

// Stores kBlockRows doubles given for a name as Reals, each as the double
// of its Real (StoreRealDoubleOrNaN), into `stored`: a row whose double the
// store raises for is marked in `declined`.
void StoreBlock(const double* given, double* stored, std::uint64_t* declined, bool portable);

// Whether the block kernels run without the wider vector instructions:
// the environment variable TALLIX_PORTABLE=1, read once.
bool PortableByEnvironment();

// The name of the kernel RunLeanBlock takes: "avx512", "avx2" or "portable".
const char* LeanBlockKernel(bool portable);

// A kCompute step on one lane, out of line: false where the scalar path
// must finish the row (a report, or what the operation raised).
bool ComputeLane(char op, double a, double b, double& result) noexcept;

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_PLAIN_LEAN_BLOCK_H_
