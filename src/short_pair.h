// Twice a prime, n = 2 p, by two direct correlations in one pass. The
// sequences u_a[b] = x[(p a + 2 b) mod n], a < 2, b < p, have the transforms
// U_a, and X[k] = U_0[k mod p] + (-1)^k U_1[k mod p]; each U_a is the direct
// correlation of short_prime.h, and one kernel does both, each table entry
// it loads serving the two (Kernels::pair_correlation): about p^2
// multiply-adds in all, no transforms, no heap.
#ifndef TARVEX_SHORT_PAIR_H
#define TARVEX_SHORT_PAIR_H

#include <cstddef>

#include "kernels.h"

namespace tarvex {

// The primes it serves: past the passes written for any radix, whose
// lengths the passes take, up to where Rader's transforms of p - 1 points
// win.
constexpr std::size_t kShortPairMin = 131;
constexpr std::size_t kShortPairMax = 509;

// true when n is 2 p for a prime p from kShortPairMin to kShortPairMax.
bool short_pair_applies(std::size_t n);

// All n bins of the samples x[0 .. n-1], n = 2 p that short_pair_applies to,
// as Kernels::write_bins writes them. The tables and the half spectrum work
// in spectrum and frequency; the correlations' sums (8 p doubles at most)
// on the stack.
void short_pair_spectrum(const Kernels& k, const double* x, std::size_t n, double rate,
                         SpectrumKind kind, double* spectrum, double* frequency);

}  // namespace tarvex

#endif
