// The NEON kernel set of AArch64, with fused multiply-adds. NEON is part of
// every AArch64 processor, so it needs no flags of its own.
#include "kernels/kernel_set.h"
#include "kernels/vector_neon.h"

namespace tarvex {

constinit const Kernels neon_kernels = kernel_set<Neon>("neon");

}  // namespace tarvex
