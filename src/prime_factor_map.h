// The prime-factor map for n = q p with q prime to p, which splits a length-n
// DFT into q sequences of length p and q-point DFTs with no twiddles between
// them (Good and Thomas): with u_a[b] = x[(p a + q b) mod n] for a < q,
//   X[k] = sum_a W_q^(a k) U_a[k mod p].
#ifndef TARVEX_PRIME_FACTOR_MAP_H
#define TARVEX_PRIME_FACTOR_MAP_H

#include <cstddef>
#include <cstdint>

#include "mixed_plan.h"

namespace tarvex {

struct Kernels;

// u[a p + b] = u_a[b] for a < q, b < p, from x[0 .. q p - 1].
void split_sequences(const double* x, std::size_t q, std::size_t p, double* u);

// The bins X[0 .. n/2] of n = q p into out, but X[n/2] (rounded down), the
// top, which goes to top (which may be its place in out), from the
// correlations of the u_a as Rader's scatter takes them (rader_permute.h), the
// a-th at cf + a stride, with u0[a] = u_a[0], sum[a] = U_a[0], perm the powers
// of p's generator and w[c] = W_q^c, c < q. At t = min(g^i, p - g^i) the
// U_a[t] follow as in the scatter, and X[k] for k = t + p j, j < q, is
//   sum_a W_q^(p j a) (W_q^(t a) U_a[t]),
// a q-point DFT at bin p j mod q, and with it, as X is conjugate symmetric,
// X[n - k]: between them every bin up to n/2. The DFTs are the transforms of
// dft (a plan of q, its twiddles in dft_tw) or, with dft null, direct sums.
// cur holds 2 q doubles of room, 4 q with a plan.
void combine_sequences(const Kernels& k, const double* cf, std::size_t stride, const double* u0,
                       const double* sum, const double* w, std::size_t q, std::size_t p,
                       const std::uint32_t* perm, const MixedPlan* dft, double* dft_tw, double* cur,
                       double* out, double* top);

}  // namespace tarvex

#endif
