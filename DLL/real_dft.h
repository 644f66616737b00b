// The forward discrete Fourier transform of real samples, for every length.
#ifndef TARVEX_REAL_DFT_H
#define TARVEX_REAL_DFT_H

#include <cstddef>

namespace tarvex {

struct Complex {
    double re;
    double im;
};

// Bytes of scratch that real_dft needs for n >= 1 samples, or 0 when that
// size cannot be represented in a size_t.
std::size_t real_dft_scratch_bytes(std::size_t n);

// Computes X[k] = sum_j x[j] e^(-2 pi i k j / n), unnormalised, for
// k = 0 .. n/2, and returns a pointer to those n/2 + 1 bins, which live in
// scratch. x need not be aligned and is read before anything else of the
// caller's is written. scratch holds real_dft_scratch_bytes(n) bytes aligned
// to 64. Keeps no state.
const Complex* real_dft(const double* x, std::size_t n, void* scratch);

}  // namespace tarvex

#endif
