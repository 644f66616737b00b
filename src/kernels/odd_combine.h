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
#include <utility>

#include "kernels.h"
#include "kernels/one_complex.h"
#include "kernels/radix_passes.h"

namespace tarvex {
namespace {

// The twiddles W_n^(q t'), q = 1 .. R - 1, of the columns t' = t .. t +
// T::complexes - 1, split as column_twiddles splits them: the anchors'
// (combine_anchor) loaded from their tables, h values apart in w, each
// correctly rounded or one product of two such roots; the others one
// product of two anchors', W^((q - d) t) W^(d t) with d = q mod step.
template <class T, int R, std::size_t Q>
TARVEX_KERNEL void anchored_twiddle(const double* w, std::size_t h, std::size_t t,
                                    typename T::V* wr, typename T::V* wi) {
    constexpr std::size_t step = combine_anchor_step(R);
    if constexpr (combine_anchor(R, Q)) {
        const typename T::V v = T::load(w + 2 * (h * combine_anchor_index(R, Q) + t));
        wr[Q] = T::dup_re(v);
        wi[Q] = T::dup_im_signed(v);
    } else {
        constexpr std::size_t a = Q - Q % step, b = Q % step;
        wr[Q] = T::mul_sub(wr[a], wr[b], T::mul(wi[a], wi[b]));
        wi[Q] = T::mul_add(wr[a], wi[b], T::mul(wi[a], wr[b]));
    }
}

// Each q in its own instance, so that which way it goes is decided when
// the kernel is compiled and the twiddles stay in registers.
template <class T, int R, std::size_t... Q>
TARVEX_KERNEL void anchored_twiddles(const double* w, std::size_t h, std::size_t t,
                                     typename T::V* wr, typename T::V* wi,
                                     std::index_sequence<Q...>) {
    (anchored_twiddle<T, R, Q + 1>(w, h, t, wr, wi), ...);
}

template <class T, int R>
TARVEX_KERNEL void anchored_twiddles(const double* w, std::size_t h, std::size_t t,
                                     typename T::V* wr, typename T::V* wi) {
    anchored_twiddles<T, R>(w, h, t, wr, wi, std::make_index_sequence<R - 1>{});
}

// Columns t .. t + T::complexes - 1 (first: column 0 alone, whose mirror is
// itself and whose twiddles are 1). w holds W_n^t, t <= (m-1)/2 (and the
// other anchors' tables for R above 7); s is where the columns' values of
// the half spectrum of s_r-1 lie, and their bins t + m (r-1)/2 go.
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
        // The radices up to 7, whose chains are at most three products deep
        // and pass W_n^t's rounding on at most 6 fold, keep them.
        if constexpr (R > 7)
            anchored_twiddles<T, R>(w, (m + 1) / 2, t, wr, wi);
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
// kMaxRadix; w[t] = W_(r m)^t for t <= (m-1)/2, and after it for r above 7
// the other anchors' tables (combine_anchor_step); roots are the cosines and
// sines of 2 pi t / r, t < r, interleaved (read for r above 7); top holds
// the value at (n-1)/2.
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
        case 29:
            odd_combine_radix<S, 29>(z, m, w, roots, top);
            break;
        case 31:
            odd_combine_radix<S, 31>(z, m, w, roots, top);
            break;
        default:
            break;
    }
}

}  // namespace
}  // namespace tarvex

#endif
