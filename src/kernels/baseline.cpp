// The baseline kernel set on x86: x86-64's own SSE2, or SSE2 on 32-bit x86.
// Every x86 processor the library runs on can take it.
#include "cost_tables.inc"
#include "kernels/kernel_set.h"
#include "kernels/vector_sse2.h"

namespace tarvex {

constinit const Kernels baseline_kernels = kernel_set<Sse2>("baseline", kBaselineCosts);

}  // namespace tarvex
