// Twice or four times a prime, n = q p, q = 2 or 4, by direct correlations
// two at a time. The sequences u_a[b] = x[(p a + q b) mod n], a < q, b < p,
// have the transforms U_a, and X[k] = sum_a W_q^(a k) U_a[k mod p] (2 p:
// U_0[k mod p] + (-1)^k U_1[k mod p]); each U_a is the direct correlation of
// short_prime.h, and one kernel does two, each table entry it loads serving
// both (Kernels::pair_correlation): about q p^2 / 2 multiply-adds in all, no
// transforms, no heap.
#ifndef TARVEX_SHORT_PAIR_H
#define TARVEX_SHORT_PAIR_H

#include <cstddef>

#include "kernels.h"

namespace tarvex {

// The primes it serves: past the unrolled passes (kMaxRadix), up to where
// Rader's transforms of p - 1 points win. 2 p from kShortPairMin to
// kShortPairMax: from 37 it is faster than the loop passes and the groups
// (tarvex_calibrate --show, Zen 5: 74 0.23 us against 0.28 and 0.41 on
// AVX-512, 0.41 against 0.62 and 0.72 on AVX2, both its tables constants).
// 4 p from kShortQuadMin, below which the passes are faster (244 0.96 us
// against 0.86 on AVX-512, 268 0.92 against 1.14), to kShortQuadMax, past
// which the Rader pass's two columns are as fast or faster (796 3.1 us
// against 3.5 on AVX-512, 4.4 against 4.6 on AVX2; 908 4.0 against 4.1 and
// 5.7 against 5.4; 1004 4.2 against 3.7), which the cost model does not
// tell apart at either end.
constexpr std::size_t kShortPairMin = 37;
constexpr std::size_t kShortPairMax = 509;
constexpr std::size_t kShortQuadMin = 67;
constexpr std::size_t kShortQuadMax = 199;

// The q of n = q p that it serves, p a prime in its range; 0 when none.
std::size_t short_pair_factor(std::size_t n);

// All n bins of the samples x[0 .. n-1], n = q p with q its
// short_pair_factor, as Kernels::write_bins writes them. The tables and the
// half spectrum work in spectrum and frequency; the correlations' sums (8 KiB
// at most) on the stack.
void short_pair_spectrum(const Kernels& k, const double* x, std::size_t n, std::size_t q,
                         double rate, SpectrumKind kind, double* spectrum, double* frequency);

}  // namespace tarvex

#endif
