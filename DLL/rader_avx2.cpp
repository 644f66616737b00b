// Rader's spectrum step with AVX2 and FMA.
#include "simd_avx2.h"
#include "rader_kernel.h"

namespace tarvex {

void correlation_spectrum_avx2(const double* yz, const double* rz, std::size_t m, const double* w,
                               double* out) {
    correlation_spectrum<Avx2>(yz, rz, m, w, out);
}

}  // namespace tarvex
