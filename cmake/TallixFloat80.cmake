# Decides whether the extended (x87 80-bit) arithmetic runs on the hardware.
# The hardware path is only possible where long double has the x87 layout:
# 64 significand bits and a 15-bit exponent (GCC and Clang on x86 and x86-64).
# Software is the default: through the ExtF80 interface every x87 operation
# moves its operands and result through memory, and measured that way
# (bench/ext_f80_bench.cc) the hardware is no faster for add, multiply and
# divide. TALLIX_SOFT_FLOAT=OFF selects the x87 where it exists.
include(CheckCXXSourceCompiles)

option(TALLIX_SOFT_FLOAT "Compute the 80-bit extended arithmetic in software everywhere" ON)

check_cxx_source_compiles(
  "#include <limits>
   static_assert(std::numeric_limits<long double>::digits == 64);
   static_assert(std::numeric_limits<long double>::max_exponent == 16384);
   #if !defined(__x86_64__) && !defined(__i386__)
   #error not x87
   #endif
   int main() { return 0; }"
  TALLIX_HAVE_X87_LONG_DOUBLE)

if(TALLIX_HAVE_X87_LONG_DOUBLE AND NOT TALLIX_SOFT_FLOAT)
  set(TALLIX_HARDWARE_FLOAT80 ON)
else()
  set(TALLIX_HARDWARE_FLOAT80 OFF)
endif()
message(STATUS "Tallix: x87 long double available: ${TALLIX_HAVE_X87_LONG_DOUBLE}; "
               "hardware extended arithmetic: ${TALLIX_HARDWARE_FLOAT80}")
