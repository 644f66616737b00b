// The kernels with AVX-512; only this source is compiled for it.
#include "simd_avx512.h"
#include "fft_kernels.h"
#include "fft_isa.h"

namespace tarvex::avx512 {

double* run_mixed(const MixedPlan& plan, const double* tw, const double* in, double* a,
                  double* b) {
    return tarvex::run_mixed<Avx512>(plan, tw, in, a, b);
}

void conj_product(double* a, const double* b, std::size_t count, double c) {
    tarvex::conj_product<Avx512>(a, b, count, c);
}

}  // namespace tarvex::avx512
