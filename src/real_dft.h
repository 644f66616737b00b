// The spectrum of real samples, for every length: the transform and the
// per-bin pass, working in the caller's output arrays.
#ifndef TARVEX_REAL_DFT_H
#define TARVEX_REAL_DFT_H

#include <cstddef>

#include "kernels.h"

namespace tarvex {

// Writes all n bins (n >= 1) of the samples x[0 .. n-1] with the kernels k:
// spectrum[k] of the given kind and frequency[k] = (samplingFrequency / n) k,
// as Kernels::write_bins does. spectrum and frequency are distinct arrays of
// n doubles, apart from x, which need not be aligned.
//
// The transform works in spectrum and frequency themselves, which the call
// owns until it returns; only what does not fit there (padded transforms,
// the correlations of prime-length ones, odd lengths taken as complex
// transforms) comes from scratch_alloc, all of it before any output is
// written, and is released before the call returns.
// Returns false, having read none of x and written nothing, when that memory
// cannot be had or its size cannot be represented. Keeps no state.
bool real_spectrum(const Kernels& k, const double* x, std::size_t n, double samplingFrequency,
                   SpectrumKind kind, double* spectrum, double* frequency);

}  // namespace tarvex

#endif
