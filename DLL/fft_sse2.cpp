// The kernels on the baseline instruction set.
#include "simd_sse2.h"
#include "fft_kernels.h"
#include "fft_isa.h"

namespace tarvex::sse2 {

double* run_mixed(const MixedPlan& plan, const double* tw, const double* in, double* a,
                  double* b) {
    return tarvex::run_mixed<Sse2>(plan, tw, in, a, b);
}

void conj_product(double* a, const double* b, std::size_t count, double c) {
    tarvex::conj_product<Sse2>(a, b, count, c);
}

}  // namespace tarvex::sse2
