// The block kernel (lean_block_kernel.inc) compiled for processors with AVX512.
#define TALLIX_LEAN_BLOCK_KERNEL RunLeanBlockAvx512
#define TALLIX_LEAN_BLOCK_STORE StoreBlockAvx512
#include "component/plain/lean_block_kernel.inc"
