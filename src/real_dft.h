// The forward discrete Fourier transform of real samples, for every length.
#ifndef TARVEX_REAL_DFT_H
#define TARVEX_REAL_DFT_H

#include <cstddef>

#include "complex.h"

namespace tarvex {

struct Kernels;

// The bins X[k] = sum_j x[j] e^(-2 pi i k j / n), k = 0 .. n/2, of n real
// samples, in one of two forms. With roots null, values holds X[0 .. n/2].
// Otherwise (n even) values holds the packed form Z[0 .. n/2 - 1], the
// n/2-point transform of x[2j] + i x[2j+1], and roots[k] = e^(-2 pi i k / n)
// for k <= n/4; X follows from them by an O(n) unpacking, which the per-bin
// pass folds into its own (Kernels::write_packed_bins).
struct RealTransform {
    const Complex* values = nullptr;
    const Complex* roots = nullptr;
};

// Computes the unnormalised bins of x[0 .. n-1], n >= 1, with the kernels k.
// They live in one block from scratch_alloc, which *block receives and the
// caller releases with scratch_free. When the block's size cannot be
// represented or the memory cannot be had, returns values null with *block
// null, before reading any of x. x need not be aligned. Keeps no state.
RealTransform real_dft(const Kernels& k, const double* x, std::size_t n, void** block);

}  // namespace tarvex

#endif
