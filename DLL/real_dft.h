// The forward discrete Fourier transform of real samples, for every length.
#ifndef TARVEX_REAL_DFT_H
#define TARVEX_REAL_DFT_H

#include <cstddef>

namespace tarvex {

struct Complex {
    double re;
    double im;
};

// Computes X[k] = sum_j x[j] e^(-2 pi i k j / n), unnormalised, for
// k = 0 .. n/2 and n >= 1, and returns a pointer to those n/2 + 1 bins. They
// live in one block from scratch_alloc, which *block receives and the caller
// releases with scratch_free. When the block's size cannot be represented or
// the memory cannot be had, returns nullptr with *block null, before reading
// any of x. x need not be aligned. Keeps no state.
const Complex* real_dft(const double* x, std::size_t n, void** block);

}  // namespace tarvex

#endif
