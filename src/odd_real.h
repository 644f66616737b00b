// The forward DFT of real samples of an odd length by half-length complex
// transforms: for n = r m, r the smallest prime factor, the r decimated
// sequences x[q + r j] go in pairs through (r-1)/2 complex transforms of
// length m, the last one through the same method at length m, and one
// combining step (Kernels::odd_real_combine) gives the bins. About half the
// work of a complex transform of length n, in about 1 + 2/r doubles a sample.
#ifndef TARVEX_ODD_REAL_H
#define TARVEX_ODD_REAL_H

#include <cstddef>
#include <cstdint>

#include "complex.h"
#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

// The radices of the levels of odd n (every prime factor from 3 to
// kMaxRadix): its prime factors, smallest first; returns how many.
int odd_real_levels(std::size_t n, std::uint32_t* radix);

// The working memory of odd_real_run for n, in doubles (0 when it does not
// fit a size_t): for the level at work, the second buffer of its transforms
// and their twiddles. plan is working storage.
std::size_t odd_real_doubles(const Kernels& k, std::size_t n, MixedPlan& plan);

// The bins X[0 .. (n-1)/2] of x[0 .. n-1] with the kernels k: all but the
// last, complex values, in bins (n - 1 doubles), and the last in top. work
// holds odd_real_doubles(n) doubles, apart from bins and x; plan is working
// storage.
void odd_real_run(const Kernels& k, const double* x, std::size_t n, double* bins, Complex& top,
                  double* work, MixedPlan& plan);

}  // namespace tarvex

#endif
