// The block run's kernel chosen for the processor, and what it leaves to
// one lane at a time.
#include "component/plain/lean_block.h"

#include <cstdlib>
#include <cstring>

#include "component/rules/arithmetic.h"
#include "component/rules/operator_table.h"

namespace tallix::detail {

// Picks one of up to three builds of the block kernel at run time and forwards each block to it.
// The first call into ChosenKernel tests the processor and keeps the answer for the life of the
// process. RunLeanBlock, StoreBlock and LeanBlockKernel all go through that choice, so equal
// `portable` arguments give a matching kernel, store and name. ComputeLane handles a single lane
// and reports failure by its return value.
void RunLeanBlockPortable(const LeanBlockProgram& lean, double* frame, double* values,
                          std::uint64_t* declined);
void StoreBlockPortable(const double* given, double* stored, std::uint64_t* declined);
#if TALLIX_LEAN_BLOCK_X86
void RunLeanBlockAvx2(const LeanBlockProgram& lean, double* frame, double* values,
                      std::uint64_t* declined);
void RunLeanBlockAvx512(const LeanBlockProgram& lean, double* frame, double* values,
                        std::uint64_t* declined);
void StoreBlockAvx2(const double* given, double* stored, std::uint64_t* declined);
void StoreBlockAvx512(const double* given, double* stored, std::uint64_t* declined);
#endif

namespace {

using Kernel = void (*)(const LeanBlockProgram&, double*, double*, std::uint64_t*);
using Store = void (*)(const double*, double*, std::uint64_t*);

struct Choice {
  Kernel kernel;
  Store store;
  const char* name;
};

// The widest kernel the processor runs: the instruction sets each file
// is compiled for, all present.
Choice Widest() {
#if TALLIX_LEAN_BLOCK_X86
  __builtin_cpu_init();
  // All three sets must be present: a processor with avx512f but no avx512vl falls through to the
  // AVX2 test.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl")) {
    return {RunLeanBlockAvx512, StoreBlockAvx512, "avx512"};
  }
  if (__builtin_cpu_supports("avx2")) return {RunLeanBlockAvx2, StoreBlockAvx2, "avx2"};
#endif
  return {RunLeanBlockPortable, StoreBlockPortable, "portable"};
}

const Choice& ChosenKernel(bool portable) {
  static const Choice widest = Widest();
  static const Choice plain = {RunLeanBlockPortable, StoreBlockPortable, "portable"};
  // Either the argument or the environment is enough to force the portable pair; `portable` false
  // cannot override the variable.
  return portable || PortableByEnvironment() ? plain : widest;
}

}  // namespace

bool PortableByEnvironment() {
  static const bool portable = [] {
    const char* value = std::getenv("TALLIX_PORTABLE");
    // Only the exact string "1" counts; unset, empty or "true" gives false.
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return portable;
}

const char* LeanBlockKernel(bool portable) { return ChosenKernel(portable).name; }

void RunLeanBlock(const LeanProgram& lean, double* frame, double* values, std::uint64_t* declined,
                  bool portable) {
  // The view borrows the program's vectors without copying, so `lean` must stay unchanged until
  // the kernel returns.
  const LeanBlockProgram view{lean.steps.data(), lean.steps.size(), lean.constants.data(),
                              lean.negated_names.data(), lean.negated_names.size()};
  ChosenKernel(portable).kernel(view, frame, values, declined);
}

void StoreBlock(const double* given, double* stored, std::uint64_t* declined, bool portable) {
  ChosenKernel(portable).store(given, stored, declined);
}

bool ComputeLane(char op, double a, double b, double& result) noexcept {
  try {
    // A status other than kOk and an exception both become false, so `result` counts only on true.
    return ComputeValues(a, CodeOf(op), b, result) == OpStatus::kOk;
  } catch (...) {
    return false;  // the scalar path raises it again
  }
}

}  // namespace tallix::detail
