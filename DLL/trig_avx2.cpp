// Roots of unity with AVX2 and FMA.
#include "kernel_paths.h"
#include "lanes_avx2.h"
#include "trig_kernel.h"

namespace tarvex {

void unit_roots_avx2(std::size_t n, std::size_t count, Complex* w) {
    RootKernel<Avx2Lanes>::unit_roots(n, count, w);
}

}  // namespace tarvex
