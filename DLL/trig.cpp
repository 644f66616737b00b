// Roots of unity: the baseline kernel and the choice of kernel.
#include "trig.h"

#include "cpu.h"
#include "kernel_paths.h"
#include "lanes_sse2.h"
#include "trig_kernel.h"

namespace tarvex {

void unit_roots_baseline(std::size_t n, std::size_t count, Complex* w) {
    RootKernel<Sse2Lanes>::unit_roots(n, count, w);
}

void unit_roots(std::size_t n, std::size_t count, Complex* w) {
    const Isa isa = active_isa();
    if (isa == Isa::avx512)
        unit_roots_avx512(n, count, w);
    else if (isa == Isa::avx2_fma)
        unit_roots_avx2(n, count, w);
    else
        unit_roots_baseline(n, count, w);
}

}  // namespace tarvex
