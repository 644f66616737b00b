// Short odd primes by Rader's correlation done directly, without transforms:
// with g a generator mod p, h = (p - 1) / 2 and the samples and roots taken
// in the order of the powers of g, the bins X[g^a], a < h, which with their
// conjugates are all of them, are two real correlations of length h, about
// p^2 / 2 multiply-adds on consecutive table entries. Up to kShortPrimeMax
// the tables and the result live on the stack.
#ifndef TARVEX_SHORT_PRIME_H
#define TARVEX_SHORT_PRIME_H

#include <cstddef>

#include "complex.h"

namespace tarvex {

struct Kernels;

// The largest prime the direct correlation serves.
constexpr std::size_t kShortPrimeMax = 251;

// true when p is an odd prime up to kShortPrimeMax.
bool short_prime_applies(std::size_t p);

// The bins X[0 .. (p-1)/2] of the real samples x[0 .. p-1] into half, for p
// that short_prime_applies to.
void short_prime_run(const Kernels& k, const double* x, std::size_t p, Complex* half);

}  // namespace tarvex

#endif
