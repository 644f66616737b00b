// The kernels with AVX2 and FMA; only this source is compiled with -mavx2 -mfma.
#include "simd_avx2.h"
#include "fft_kernels.h"
#include "fft_isa.h"

namespace tarvex::avx2 {

double* run_mixed(const MixedPlan& plan, const double* tw, const double* in, double* a,
                  double* b) {
    return tarvex::run_mixed<Avx2>(plan, tw, in, a, b);
}

void conj_product(double* a, const double* b, std::size_t count, double c) {
    tarvex::conj_product<Avx2>(a, b, count, c);
}

}  // namespace tarvex::avx2
