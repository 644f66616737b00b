// Rader's spectrum step with AVX-512.
#include "simd_avx512.h"
#include "rader_kernel.h"

namespace tarvex {

void correlation_spectrum_avx512(const double* yz, const double* rz, std::size_t m,
                                 const double* w, double* out) {
    correlation_spectrum<Avx512>(yz, rz, m, w, out);
}

}  // namespace tarvex
