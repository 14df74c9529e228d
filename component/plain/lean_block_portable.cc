// The block kernel (lean_block_kernel.inc) compiled for any processor.
#define TALLIX_LEAN_BLOCK_KERNEL RunLeanBlockPortable
#define TALLIX_LEAN_BLOCK_STORE StoreBlockPortable
#include "component/plain/lean_block_kernel.inc"
