// The O(n) pass that turns the half-length complex transform into the bins
// of the real transform (the formula is in fft_kernels.h, unpack_real).
#include "real_pack.h"

#include "cpu.h"
#include "fft_isa.h"
#include "real_dft.h"
#include "trig.h"

namespace tarvex {

void unpack_roots(std::size_t n, double* table) {
    unit_roots(n, unpack_roots_count(n), reinterpret_cast<Complex*>(table));
}

void unpack_half_spectrum(double* z, std::size_t n, const double* table) {
    if (active_isa() == Isa::avx2_fma) {
        avx2::unpack_real(z, n / 2, table);
    } else {
        sse2::unpack_real(z, n / 2, table);
    }
}

}  // namespace tarvex
