// The O(n) pass that turns the half-length complex transform into the bins
// of the real transform (the formula is in fft_kernels.h, unpack_real).
#include "real_pack.h"

#include "cpu.h"
#include "fft_isa.h"
#include "real_dft.h"
#include "trig.h"

namespace tarvex {

void unpack_half_spectrum(double* z, std::size_t n, double* table) {
    const std::size_t m = n / 2;
    unit_roots(n, m / 2 + 1, reinterpret_cast<Complex*>(table));
    if (active_isa() == Isa::avx2_fma) {
        avx2::unpack_real(z, m, table);
    } else {
        sse2::unpack_real(z, m, table);
    }
}

}  // namespace tarvex
