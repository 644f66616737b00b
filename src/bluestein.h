// The padded-length transform (Bluestein's chirp z-transform) for lengths
// with a large prime factor: a DFT of length n as a cyclic convolution of a
// smooth length, computed with the mixed-radix transform.
#ifndef TARVEX_BLUESTEIN_H
#define TARVEX_BLUESTEIN_H

#include <cstddef>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

struct BluesteinPlan {
    std::size_t n = 0;     // transform length
    std::size_t bins = 0;  // outputs wanted, X[0 .. bins-1]
    std::size_t padded = 0;
    MixedPlan fft;  // of length padded
};

// The smallest even 7-smooth length >= min, or 0 when there is none in a size_t.
std::size_t smooth_length(std::size_t min);

// The plan for bins (1 .. n) outputs of a length-n transform with the
// kernels k; padded is 0 when the convolution length cannot be represented.
BluesteinPlan bluestein_plan(const Kernels& k, std::size_t n, std::size_t bins);

// Doubles of work memory for bluestein_run, or 0 when too large for a size_t.
std::size_t bluestein_doubles(const BluesteinPlan& plan);

// X[k] = sum_j x_j e^(-2 pi i jk/n) for k < plan.bins, where x_j is x[j] for
// real input and (x[2j], x[2j+1]) for complex input. Returns the bins, which
// live in work, followed by room for at least one more value.
double* bluestein_run(const Kernels& k, const BluesteinPlan& plan, const double* x,
                      bool complex_input, double* work);

}  // namespace tarvex

#endif
