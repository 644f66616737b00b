// The direct correlations of two sequences of p samples at once
// (Kernels::pair_correlation, short_pair.cpp), written once against a vector
// layer S. Everything here has internal linkage.
//
// As in short_correlation.h, output a reads the tables from a on, so a
// vector of consecutive outputs reads consecutive entries; here each entry
// loaded serves both sequences, four multiply-adds for two loads, where one
// sequence at a time gives two. Every output's sum runs over b in increasing
// order with one multiply-add a term, so the bits do not depend on the
// width of the vectors, nor on which block computes an output.
#ifndef TARVEX_KERNELS_PAIR_CORRELATION_H
#define TARVEX_KERNELS_PAIR_CORRELATION_H

#include <cstddef>
#include <type_traits>

#include "kernels/butterflies.h"
#include "kernels/registers.h"

namespace tarvex {
namespace {

// Makes the optimiser hold v in a register: it would rather fold each load
// into both of the multiply-adds that use it, two loads where one does, and
// the loads are what bound this loop (perf: 0.8 multiply-adds a cycle on
// Zen 5 folded).
template <class Vec>
TARVEX_KERNEL void held(Vec& v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(v));
#elif defined(__GNUC__) && defined(__aarch64__)
    if constexpr (!std::is_class_v<Vec>) __asm__("" : "+w"(v));
#else
    (void)v;
#endif
}

// Outputs a0 .. a0 + V * S::doubles - 1 of the four rows, V vectors of each
// in registers.
template <class S, int V>
TARVEX_KERNEL void pair_correlation_block(const double* sd, const double* tc, const double* ts,
                                          std::size_t h, const double* x0, std::size_t a0,
                                          double* out) {
    using Vec = typename S::V;
    constexpr std::size_t w = S::doubles;
    constexpr std::size_t count = V;
    Vec r0[V], r1[V], i0[V], i1[V];
    for (std::size_t v = 0; v < count; ++v) {
        r0[v] = S::set1(x0[0]);
        r1[v] = S::set1(x0[1]);
        i0[v] = S::zero();
        i1[v] = S::zero();
    }
    for (std::size_t b = 0; b < h; ++b) {
        const Vec s0 = S::set1(sd[b]), s1 = S::set1(sd[h + b]);
        const Vec d0 = S::set1(sd[2 * h + b]), d1 = S::set1(sd[3 * h + b]);
        const double* c = tc + a0 + b;
        const double* t = ts + a0 + b;
        for (std::size_t v = 0; v < count; ++v) {
            Vec cv = S::load(c + v * w), tv = S::load(t + v * w);
            held(cv);
            held(tv);
            r0[v] = S::mul_add(s0, cv, r0[v]);
            r1[v] = S::mul_add(s1, cv, r1[v]);
            i0[v] = S::mul_add(d0, tv, i0[v]);
            i1[v] = S::mul_add(d1, tv, i1[v]);
        }
    }
    for (std::size_t v = 0; v < count; ++v) {
        S::store(out + a0 + v * w, r0[v]);
        S::store(out + h + a0 + v * w, r1[v]);
        S::store(out + 2 * h + a0 + v * w, i0[v]);
        S::store(out + 3 * h + a0 + v * w, i1[v]);
    }
}

// With sd the rows s0, s1, d0, d1 and out the rows re0, re1, im0, im1, h
// doubles each: re_j[a] = x0[j] + sum_b s_j[b] tc[a + b] and im_j[a] =
// sum_b d_j[b] ts[a + b] for a, b < h, h at least one block (kBlock vectors
// of S: 32 doubles on the widest layer, 8 on AVX2). tc and ts hold 2 h - 1
// doubles: the last block ends at h, over outputs a block before it has
// made where it must, so nothing is read or written past them.
template <class S>
void pair_correlation(const double* sd, const double* tc, const double* ts, std::size_t h,
                      const double* x0, double* out) {
    constexpr std::size_t w = S::doubles;
    // Four sums a vector of outputs; 32 registers hold four vectors of them,
    // 16 two, and 32-bit x86's eight one.
    constexpr int kBlock = kFewRegisters ? 1 : w >= 8 ? 4 : 2;
    std::size_t a = 0;
    for (; a + kBlock * w <= h; a += kBlock * w)
        pair_correlation_block<S, kBlock>(sd, tc, ts, h, x0, a, out);
    if (a == h) return;
    const std::size_t left = (h - a + w - 1) / w;  // vectors of the last block
    if constexpr (kBlock > 2) {
        if (left > 2)
            return pair_correlation_block<S, kBlock>(sd, tc, ts, h, x0, h - kBlock * w, out);
    }
    if constexpr (kBlock > 1) {
        if (left == 2) return pair_correlation_block<S, 2>(sd, tc, ts, h, x0, h - 2 * w, out);
    }
    pair_correlation_block<S, 1>(sd, tc, ts, h, x0, h - w, out);
}

}  // namespace
}  // namespace tarvex

#endif
