// The AVX2 kernel set, with fused multiply-adds. Only this source is compiled
// with -mavx2 -mfma; start-up takes it only where the processor has both.
#include "cost_tables.inc"
#include "kernels/kernel_set.h"
#include "kernels/vector_avx2.h"

namespace tarvex {

constinit const Kernels avx2_kernels = kernel_set<Avx2>("avx2", kAvx2Costs);

}  // namespace tarvex
