// The direct correlation of a short prime length (Kernels::short_correlation,
// short_prime.cpp), written once against a vector layer S, S::doubles
// outputs at a time. Everything here has internal linkage.
//
// Output a reads the tables from a on, so consecutive outputs read
// consecutive entries: one load of each table and one broadcast of each
// input serve a whole vector of outputs, with no shuffles. Every output's
// sum runs over b in increasing order with one multiply-add a term, so the
// bits do not depend on the width of the vectors.
#ifndef TARVEX_KERNELS_SHORT_CORRELATION_H
#define TARVEX_KERNELS_SHORT_CORRELATION_H

#include <cstddef>

#include "kernels/butterflies.h"

namespace tarvex {
namespace {

// Outputs a0 .. a0 + V * S::doubles - 1: V vectors of each sum in registers.
template <class S, int V>
TARVEX_KERNEL void short_correlation_block(const double* s, const double* d, const double* tc,
                                           const double* ts, std::size_t h, double x0,
                                           std::size_t a0, double* re, double* im) {
    using Vec = typename S::V;
    constexpr std::size_t w = S::doubles;
    constexpr std::size_t count = V;
    Vec r[V], i[V];
    for (std::size_t v = 0; v < count; ++v) {
        r[v] = S::set1(x0);
        i[v] = S::zero();
    }
    for (std::size_t b = 0; b < h; ++b) {
        const Vec sb = S::set1(s[b]), db = S::set1(d[b]);
        const double* c = tc + a0 + b;
        const double* t = ts + a0 + b;
        for (std::size_t v = 0; v < count; ++v) {
            r[v] = S::mul_add(sb, S::load(c + v * w), r[v]);
            i[v] = S::mul_add(db, S::load(t + v * w), i[v]);
        }
    }
    for (std::size_t v = 0; v < count; ++v) {
        S::store(re + a0 + v * w, r[v]);
        S::store(im + a0 + v * w, i[v]);
    }
}

// re[a] = x0 + sum_b s[b] tc[a + b] and im[a] = sum_b d[b] ts[a + b] for
// b < h, at every a below h rounded up to whole vectors of 8 doubles (the
// widest layer's): tc and ts hold 2 h + 8 doubles, re and im that many
// outputs.
template <class S>
void short_correlation(const double* s, const double* d, const double* tc, const double* ts,
                       std::size_t h, double x0, double* re, double* im) {
    constexpr std::size_t w = S::doubles;
    std::size_t a = 0;
    for (; a + 3 * w < h; a += 4 * w)  // while a block of four has work in each
        short_correlation_block<S, 4>(s, d, tc, ts, h, x0, a, re, im);
    const std::size_t left = (h - a + w - 1) / w;  // vectors of the last block
    if (left == 3)
        short_correlation_block<S, 3>(s, d, tc, ts, h, x0, a, re, im);
    else if (left == 2)
        short_correlation_block<S, 2>(s, d, tc, ts, h, x0, a, re, im);
    else if (left == 1)
        short_correlation_block<S, 1>(s, d, tc, ts, h, x0, a, re, im);
}

// Columns j0 .. j0 + V * S::doubles - 1 of group_sums: V vectors of each
// sum in registers, so that 2 V chains of multiply-adds are in flight, not
// two (a row of a short prime is only a few vectors long).
template <class S, int V>
TARVEX_KERNEL void group_sums_block(const double* y0, const double* s, const double* d,
                                    std::size_t row, std::size_t g, const double* wr,
                                    const double* wi, std::size_t j0, double* sa, double* sb) {
    using Vec = typename S::V;
    constexpr std::size_t w = S::doubles;
    constexpr std::size_t count = V;
    Vec a[V], b[V];
    for (std::size_t v = 0; v < count; ++v) {
        a[v] = S::load(y0 + j0 + v * w);
        b[v] = S::zero();
    }
    for (std::size_t t = 0; t < g; ++t) {
        const Vec c = S::set1(wr[t]), e = S::set1(wi[t]);
        const double* u = s + t * row + j0;
        const double* x = d - t * row + j0;
        for (std::size_t v = 0; v < count; ++v) {
            a[v] = S::mul_add(c, S::load(u + v * w), a[v]);
            b[v] = S::mul_add(e, S::load(x + v * w), b[v]);
        }
    }
    for (std::size_t v = 0; v < count; ++v) {
        S::store(sa + j0 + v * w, a[v]);
        S::store(sb + j0 + v * w, b[v]);
    }
}

// Kernels::group_sums: every column's terms in increasing order of t, so
// the bits do not depend on the width of the vectors or the blocks; row a
// multiple of 8 doubles.
template <class S>
void group_sums(const double* y0, const double* s, const double* d, std::size_t row, std::size_t g,
                const double* wr, const double* wi, double* sa, double* sb) {
    constexpr std::size_t w = S::doubles;
    std::size_t j = 0;
    for (; j + 4 * w <= row; j += 4 * w)
        group_sums_block<S, 4>(y0, s, d, row, g, wr, wi, j, sa, sb);
    const std::size_t left = (row - j) / w;
    if (left == 3)
        group_sums_block<S, 3>(y0, s, d, row, g, wr, wi, j, sa, sb);
    else if (left == 2)
        group_sums_block<S, 2>(y0, s, d, row, g, wr, wi, j, sa, sb);
    else if (left == 1)
        group_sums_block<S, 1>(y0, s, d, row, g, wr, wi, j, sa, sb);
}

}  // namespace
}  // namespace tarvex

#endif
