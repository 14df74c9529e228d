// The block kernel (lean_block_kernel.inc) compiled for processors with AVX2.
#define TALLIX_LEAN_BLOCK_KERNEL RunLeanBlockAvx2
#define TALLIX_LEAN_BLOCK_STORE StoreBlockAvx2
#include "component/plain/lean_block_kernel.inc"
