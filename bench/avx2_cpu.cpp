// The instruction-set seam of the benchmark's AVX2 library: the AVX2 kernels
// where the processor has them, never wider ones, so one run can time the
// AVX2 set beside the widest one.
#include "cpu.h"

namespace tarvex {

namespace {
Isa chosen = Isa::baseline;
}

void choose_isa() noexcept {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) chosen = Isa::avx2_fma;
}

Isa active_isa() noexcept { return chosen; }

}  // namespace tarvex
