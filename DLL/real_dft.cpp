// Placeholder: a direct O(n^2) DFT with exact angle reduction, to be replaced
// by the fast transform.
#include "real_dft.h"

#include <cmath>
#include <cstdint>

namespace tarvex {

std::size_t real_dft_scratch_bytes(std::size_t n) {
    std::size_t bins = n / 2 + 1;
    if (bins > SIZE_MAX / sizeof(Complex)) return 0;
    return bins * sizeof(Complex);
}

const Complex* real_dft(const double* x, std::size_t n, void* scratch) {
    Complex* out = static_cast<Complex*>(scratch);
    const double twoPi = 6.283185307179586476925286766559;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            std::uint64_t r = (static_cast<std::uint64_t>(k) * j) % n;
            double a = twoPi * static_cast<double>(r) / static_cast<double>(n);
            re += x[j] * std::cos(a);
            im -= x[j] * std::sin(a);
        }
        out[k] = {re, im};
    }
    return out;
}

}  // namespace tarvex
