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

// The ways to transform a length, which real_spectrum chooses among.
enum class Method {
    packed,         // even n: mixed radix on n/2 complex values, left packed
    packed_padded,  // even n: Bluestein on n/2 complex values, left packed
    complex,        // odd n: mixed radix on n complex values
    odd_real,       // odd n: half-length transforms of pairs of decimated sequences
    real_padded,    // odd n: Bluestein on the n real values, (n+1)/2 bins
    prime,          // odd prime n: Rader, a real correlation of length n - 1 or padded
    prime_group,    // n = q p, q prime to p: q such correlations and q-point DFTs
    packed_rader,   // even n: n/2 = m p, a first pass of radix p by Rader, then m's passes
    short_prime,    // odd prime n up to kShortPrimeMax: the correlation done directly
    short_group,    // n = q p up to kShortGroupLength: q such correlations
    straight,       // short n: a straight-line transform of the n real values
    short_pair,     // n = 2 p or 4 p (short_pair.h): the correlations two at a time
};
constexpr int kMethodCount = 12;

// For the benchmarks, which time and calibrate the choice: the cost model's
// estimate of n (n >= 1) by the method m with the kernels k, kUnaffordable
// when m cannot serve n; the method real_spectrum takes; and real_spectrum
// by the method m, false (nothing read or written) when m cannot serve n.
double method_cost(const Kernels& k, std::size_t n, Method m);
Method chosen_method(const Kernels& k, std::size_t n);
bool real_spectrum_by(const Kernels& k, Method m, const double* x, std::size_t n,
                      double samplingFrequency, SpectrumKind kind, double* spectrum,
                      double* frequency);

}  // namespace tarvex

#endif
