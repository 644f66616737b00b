// Roots of unity with AVX-512. Below kWideRootsMin roots the 256-bit form is
// faster: eight-lane blocks leave few roots to many lanes. Both give the
// same bits.
#include "kernel_paths.h"
#include "lanes_avx2.h"
#include "lanes_avx512.h"
#include "trig_kernel.h"

namespace tarvex {

namespace {
constexpr std::size_t kWideRootsMin = 128;
}

void unit_roots_avx512(std::size_t n, std::size_t count, Complex* w) {
    if (count < kWideRootsMin)
        RootKernel<Avx2Lanes>::unit_roots(n, count, w);
    else
        RootKernel<Avx512Lanes>::unit_roots(n, count, w);
}

}  // namespace tarvex
