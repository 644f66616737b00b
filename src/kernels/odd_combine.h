// The combining step of the real transform of an odd length n = r m
// (odd_real.h), written once against a vector layer S, S::complexes values of
// t at a time. Everything here has internal linkage.
//
// The r decimated sequences s_q[j] = x[q + r j] have transforms S_q of length
// m; s_2p and s_2p+1 were transformed together as z_p = s_2p + i s_2p+1, so
//   S_2p[t] = (Z_p[t] + conj Z_p[m-t]) / 2,  S_2p+1[t] = -i (Z_p[t] - conj Z_p[m-t]) / 2,
// and S_r-1 is the half spectrum of a real sequence of length m. With
// y_q = W_n^(qt) S_q[t], the r-point DFT of y gives X[t + m c] for c < r, and
// X[(m - t) + m (r - 1 - c)] = conj X[t + m c] the bins mirrored about n/2.
// For t <= (m-1)/2 this reaches every bin up to (n-1)/2 exactly once.
//
// The block z holds Z_p at z + 2 m p (p < (r-1)/2) and, after them, the half
// spectrum of s_r-1 ((m+1)/2 values); the bins X[0 .. (n-1)/2] replace them
// in place. Column t reads the values at t + m c and m - t + m c and writes
// the bins at those same places, so no column overwrites what another reads.
// The last of those places, (n-1)/2, is the value at top, which need not
// follow the others: n - 1 doubles then hold the rest, a block that fits an
// output array of n (real_dft.cpp).
#ifndef TARVEX_KERNELS_ODD_COMBINE_H
#define TARVEX_KERNELS_ODD_COMBINE_H

#include <cstddef>
#include <cstdint>

#include "kernels/one_complex.h"
#include "kernels/radix_passes.h"

namespace tarvex {
namespace {

// Columns t .. t + T::complexes - 1 (first: column 0 alone, whose mirror is
// itself and whose twiddles are 1). w holds W_n^t, t < m (t <= (m-1)/2 for
// R up to 7); s is where the columns' values of the half spectrum of s_r-1
// lie, and their bins t + m (r-1)/2 go.
template <class T, int R, bool kFirst>
TARVEX_KERNEL void odd_combine_columns(double* z, std::size_t m, std::size_t t, const double* w,
                                       const double* roots, double* s) {
    using V = typename T::V;
    constexpr std::size_t r = R, half = (r - 1) / 2;
    // The lowest of the mirrored columns m - t - lane.
    const std::size_t mirror = kFirst ? 0 : m - t - (T::complexes - 1);
    V y[R];
    for (std::size_t p = 0; p < half; ++p) {
        const double* zp = z + 2 * m * p;
        const V a = T::load(zp + 2 * t);
        const V b = T::conj(T::reverse_complex(T::load(zp + 2 * mirror)));
        y[2 * p] = T::scale(T::add(a, b), 0.5);
        y[2 * p + 1] = T::scale(T::mul_neg_i(T::sub(a, b)), 0.5);
    }
    y[r - 1] = T::load(s);
    if constexpr (!kFirst) {
        V wr[R], wi[R];
        // W_n^(q t) = W_n^c W_r^b with q t = b m + c, c < m (table_twiddles):
        // made by products of W_n^t instead, the twiddles pass its rounding
        // on up to r - 1 fold, which was most of these lengths' error (17 x
        // 19: 2.6 times FFTW's). The radices up to 7, whose chains are at
        // most three products deep, keep them: the table's loads cost those
        // lengths a sixth more time (7^3, 5^4) for a fifth less error.
        if constexpr (R > 7)
            table_twiddles<T>(w, m, t, radix_turns<R>(roots), wr, wi, r);
        else
            column_twiddles<T, R>(T::load(w + 2 * t), wr, wi);
        for (std::size_t q = 1; q < r; ++q)
            y[q] = T::mul_add(y[q], wr[q], T::mul(T::swap(y[q]), wi[q]));
    }
    dft<T, R>(y, roots);
    for (std::size_t c = 0; c < half; ++c) T::store(z + 2 * (t + m * c), y[c]);
    T::store(s, y[half]);
    if constexpr (!kFirst) {
        for (std::size_t c = half + 1; c < r; ++c)
            T::store(z + 2 * (mirror + m * (r - 1 - c)), T::conj(T::reverse_complex(y[c])));
    }
}

// The last column, (m-1)/2, alone, as its value of s_r-1 and its bin (n-1)/2
// lie at top.
template <class S, int R>
void odd_combine_radix(double* z, std::size_t m, const double* w, const double* roots,
                       double* top) {
    using N1 = typename OneComplex<S>::type;
    constexpr std::size_t lanes = S::complexes;
    double* const s = z + 2 * m * ((R - 1) / 2);
    const std::size_t last = (m - 1) / 2;
    if (last == 0) return odd_combine_columns<N1, R, true>(z, m, 0, w, roots, top);
    odd_combine_columns<N1, R, true>(z, m, 0, w, roots, s);
    std::size_t t = 1;
    for (; t + lanes <= last; t += lanes)
        odd_combine_columns<S, R, false>(z, m, t, w, roots, s + 2 * t);
    for (; t < last; ++t) odd_combine_columns<N1, R, false>(z, m, t, w, roots, s + 2 * t);
    odd_combine_columns<N1, R, false>(z, m, last, w, roots, top);
}

// The bins of the odd length r m in place, for an odd prime r up to
// kMaxRadix; w[t] = W_(r m)^t for t < m (t <= (m-1)/2 for r up to 7);
// roots are the cosines and sines of 2 pi t / r, t < r, interleaved (read
// for r above 7); top holds the value at (n-1)/2.
template <class S>
void odd_real_combine(std::uint32_t r, std::size_t m, const double* w, const double* roots,
                      double* z, double* top) {
    switch (r) {
        case 3:
            odd_combine_radix<S, 3>(z, m, w, roots, top);
            break;
        case 5:
            odd_combine_radix<S, 5>(z, m, w, roots, top);
            break;
        case 7:
            odd_combine_radix<S, 7>(z, m, w, roots, top);
            break;
        case 11:
            odd_combine_radix<S, 11>(z, m, w, roots, top);
            break;
        case 13:
            odd_combine_radix<S, 13>(z, m, w, roots, top);
            break;
        case 17:
            odd_combine_radix<S, 17>(z, m, w, roots, top);
            break;
        case 19:
            odd_combine_radix<S, 19>(z, m, w, roots, top);
            break;
        case 23:
            odd_combine_radix<S, 23>(z, m, w, roots, top);
            break;
        default:
            break;
    }
}

}  // namespace
}  // namespace tarvex

#endif
