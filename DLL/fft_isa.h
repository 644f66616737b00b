// The transform's kernels, compiled once per instruction set from
// fft_kernels.h. Callers pick the set with active_isa() (cpu.h); the two
// give results that differ only by rounding.
#ifndef TARVEX_FFT_ISA_H
#define TARVEX_FFT_ISA_H

#include <cstddef>

#include "mixed_radix.h"

namespace tarvex {

#define TARVEX_FFT_ISA_DECLARATIONS                                                   \
    double* run_mixed(const MixedPlan& plan, const double* tw, const double* in,      \
                      double* a, double* b);                                          \
    void conj_product(double* a, const double* b, std::size_t count, double c);

namespace sse2 {
TARVEX_FFT_ISA_DECLARATIONS
}
namespace avx2 {
TARVEX_FFT_ISA_DECLARATIONS
}
namespace avx512 {
TARVEX_FFT_ISA_DECLARATIONS
}

#undef TARVEX_FFT_ISA_DECLARATIONS

}  // namespace tarvex

#endif
