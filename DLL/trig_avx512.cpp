// Roots of unity with AVX-512.
#include "kernel_paths.h"
#include "lanes_avx512.h"
#include "trig_kernel.h"

namespace tarvex {

void unit_roots_avx512(std::size_t n, std::size_t count, Complex* w) {
    RootKernel<Avx512Lanes>::unit_roots(n, count, w);
}

}  // namespace tarvex
