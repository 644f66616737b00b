// The short DFTs of the radix passes (butterflies), written once against a
// vector layer S, each on an array of vectors in place. Everything here has
// internal linkage, as in radix_passes.h.
#ifndef TARVEX_KERNELS_BUTTERFLIES_H
#define TARVEX_KERNELS_BUTTERFLIES_H

#include <cstddef>

#include "kernels/registers.h"
#include "mixed_plan.h"

// The butterflies must inline into their loops, where their arrays of vectors
// become registers; left as calls they go through memory.
#if defined(__GNUC__)
#define TARVEX_KERNEL inline __attribute__((always_inline))
#else
#define TARVEX_KERNEL inline
#endif

namespace tarvex {
namespace {

// cos and sin of 2 pi t / r for t = 0 .. r-1, interleaved.
constexpr double kRoots3[] = {
    1.0, 0.0, -0.5, 0.86602540378443864676, -0.5, -0.86602540378443864676};
constexpr double kRoots7[] = {1.0,
                              0.0,
                              0.62348980185873353053,
                              0.78183148246802980871,
                              -0.22252093395631440429,
                              0.97492791218182360702,
                              -0.90096886790241912624,
                              0.43388373911755812048,
                              -0.90096886790241912624,
                              -0.43388373911755812048,
                              -0.22252093395631440429,
                              -0.97492791218182360702,
                              0.62348980185873353053,
                              -0.78183148246802980871};
constexpr double kSqrtHalf = 0.70710678118654752440;

template <class S>
TARVEX_KERNEL void dft2(typename S::V* x) {
    auto a = x[0], b = x[1];
    x[0] = S::add(a, b);
    x[1] = S::sub(a, b);
}

template <class S>
TARVEX_KERNEL void dft4(typename S::V& x0, typename S::V& x1, typename S::V& x2,
                        typename S::V& x3) {
    auto a0 = S::add(x0, x2), a1 = S::sub(x0, x2);
    auto a2 = S::add(x1, x3), a3 = S::mul_neg_i(S::sub(x1, x3));
    x0 = S::add(a0, a2);
    x2 = S::sub(a0, a2);
    x1 = S::add(a1, a3);
    x3 = S::sub(a1, a3);
}

template <class S>
TARVEX_KERNEL void dft8(typename S::V* x) {
    auto e0 = x[0], e1 = x[2], e2 = x[4], e3 = x[6];
    auto o0 = x[1], o1 = x[3], o2 = x[5], o3 = x[7];
    dft4<S>(e0, e1, e2, e3);
    dft4<S>(o0, o1, o2, o3);
    // o_k *= W_8^k: (1 - i)/sqrt2, -i, (-1 - i)/sqrt2.
    o1 = S::scale(S::add(o1, S::mul_neg_i(o1)), kSqrtHalf);
    o2 = S::mul_neg_i(o2);
    o3 = S::scale(S::sub(S::mul_neg_i(o3), o3), kSqrtHalf);
    x[0] = S::add(e0, o0);
    x[4] = S::sub(e0, o0);
    x[1] = S::add(e1, o1);
    x[5] = S::sub(e1, o1);
    x[2] = S::add(e2, o2);
    x[6] = S::sub(e2, o2);
    x[3] = S::add(e3, o3);
    x[7] = S::sub(e3, o3);
}

// dft_odd's outputs 1 .. R-1 from x0 and the sums and differences, for R
// up to 13, as the kernels take them with eight vector registers: all
// (R-1)/2 cosine sums at once, then the sine sums, so that each sum or
// difference is loaded once and every product takes its constant as a
// memory operand. One output at a time, as dft_odd goes, needs two loads a
// product there, and the loads are what that loop waits on. Each output's
// terms are added in dft_odd's order, so the bits are the same.
template <class S, int R>
TARVEX_KERNEL void dft_odd_sums(typename S::V* x, typename S::V x0, const typename S::V* sum,
                                const typename S::V* dif, const double* cs) {
    using V = typename S::V;
    constexpr std::size_t n = R, h = (R - 1) / 2;
    static_assert(h <= 6);
    V re[h], im[h];
    for (std::size_t p = 1; p <= h; ++p) re[p - 1] = x0;
    for (std::size_t q = 1; q <= h; ++q) {
        for (std::size_t p = 1; p <= h; ++p)
            re[p - 1] = S::add_scaled(re[p - 1], sum[q - 1], cs[2 * (p * q % n)]);
    }
    for (std::size_t p = 1; p <= h; ++p) im[p - 1] = S::zero();
    for (std::size_t q = 1; q <= h; ++q) {
        for (std::size_t p = 1; p <= h; ++p)
            im[p - 1] = S::add_scaled(im[p - 1], dif[q - 1], cs[2 * (p * q % n) + 1]);
    }
    for (std::size_t p = 1; p <= h; ++p) {
        const V u = S::mul_neg_i(im[p - 1]);
        x[p] = S::add(re[p - 1], u);
        x[n - p] = S::sub(re[p - 1], u);
    }
}

// Length-r DFT for odd r, from the symmetric and antisymmetric sums of
// x[q] and x[r-q]: y[p] = x0 + sum cos(2 pi pq/r) (x[q] + x[r-q])
//                          - i sum sin(2 pi pq/r) (x[q] - x[r-q]).
// cs holds cos and sin of 2 pi t / r for t < r, interleaved. R is r when it
// is known at compile time, or 0 for an r up to kMaxGenericRadix known only
// when the pass runs, given as r.
template <class S, int R>
TARVEX_KERNEL void dft_odd(typename S::V* x, const double* cs, std::size_t r = R) {
    using V = typename S::V;
    const std::size_t n = R != 0 ? R : r;
    const std::size_t h = (n - 1) / 2;
    constexpr std::size_t kHalves = R != 0 ? (R - 1) / 2 : kMaxGenericRadix / 2;
    V sum[kHalves], dif[kHalves];
    const V x0 = x[0];
    V y0 = x0;
    for (std::size_t q = 1; q <= h; ++q) {
        sum[q - 1] = S::add(x[q], x[n - q]);
        dif[q - 1] = S::sub(x[q], x[n - q]);
        y0 = S::add(y0, sum[q - 1]);
    }
    // Radix 13's six accumulators and its loaded value leave the rest no
    // register: it ran no faster so.
    if constexpr (kFewRegisters && R >= 7 && R <= 11) {
        dft_odd_sums<S, R>(x, x0, sum, dif, cs);
        x[0] = y0;
        return;
    }
    std::size_t p = 1;
    if constexpr (R == 0) {
        // Two outputs at a time: each output's sum is a chain of dependent
        // multiply-adds, and two chains alone leave the adders idle most of
        // the time. Each output adds the same terms in the same order.
        for (; p + 1 <= h; p += 2) {
            V re0 = x0, im0 = S::zero(), re1 = x0, im1 = S::zero();
            std::size_t t0 = 0, t1 = 0;
            for (std::size_t q = 1; q <= h; ++q) {
                t0 += p;
                if (t0 >= n) t0 -= n;
                t1 += p + 1;
                if (t1 >= n) t1 -= n;
                const V a = sum[q - 1], b = dif[q - 1];
                re0 = S::add_scaled(re0, a, cs[2 * t0]);
                im0 = S::add_scaled(im0, b, cs[2 * t0 + 1]);
                re1 = S::add_scaled(re1, a, cs[2 * t1]);
                im1 = S::add_scaled(im1, b, cs[2 * t1 + 1]);
            }
            const V u0 = S::mul_neg_i(im0), u1 = S::mul_neg_i(im1);
            x[p] = S::add(re0, u0);
            x[n - p] = S::sub(re0, u0);
            x[p + 1] = S::add(re1, u1);
            x[n - p - 1] = S::sub(re1, u1);
        }
    }
    for (; p <= h; ++p) {
        V re = x0, im = S::zero();
        std::size_t t = 0;
        for (std::size_t q = 1; q <= h; ++q) {
            t += p;
            if (t >= n) t -= n;
            re = S::add_scaled(re, sum[q - 1], cs[2 * t]);
            im = S::add_scaled(im, dif[q - 1], cs[2 * t + 1]);
        }
        const V u = S::mul_neg_i(im);
        x[p] = S::add(re, u);
        x[n - p] = S::sub(re, u);
    }
    x[0] = y0;
}

// Length 5 from a_q, b_q = x[q] +- x[5-q] and t = a_1 + a_2: the cosine
// parts are x0 - t/4 +- (c1 - c2)/2 (a_1 - a_2), and the sine parts
// s1 b_1 + s2 b_2 and s2 b_1 - s1 b_2, each as one product and one fused
// one; sharing s1 (b_1 + b_2) between them would save a product but make
// the second a difference of two larger terms, which loses accuracy when it
// is small. The factor -i goes into the sine constants as (s, -s) after a
// swap of b_q, so it costs no sign flips.
template <class S>
TARVEX_KERNEL void dft5(typename S::V* x) {
    constexpr double kHalfCosDiff = 0.55901699437494742410;  // (cos(2pi/5) - cos(4pi/5)) / 2
    constexpr double kSin1 = 0.95105651629515357212;         // sin(2pi/5)
    constexpr double kSin2 = 0.58778525229247312917;         // sin(4pi/5)
    const auto a1 = S::add(x[1], x[4]), b1 = S::swap(S::sub(x[1], x[4]));
    const auto a2 = S::add(x[2], x[3]), b2 = S::swap(S::sub(x[2], x[3]));
    const auto t = S::add(a1, a2);
    const auto m0 = S::add_scaled(x[0], t, -0.25);
    const auto m1 = S::scale(S::sub(a1, a2), kHalfCosDiff);
    const auto r1 = S::add(m0, m1), r2 = S::sub(m0, m1);
    const auto u1 = S::mul_add(b1, S::splat_conj(kSin1), S::mul(b2, S::splat_conj(kSin2)));
    const auto u2 = S::mul_sub(b1, S::splat_conj(kSin2), S::mul(b2, S::splat_conj(kSin1)));
    x[0] = S::add(x[0], t);
    x[1] = S::add(r1, u1);
    x[4] = S::sub(r1, u1);
    x[2] = S::add(r2, u2);
    x[3] = S::sub(r2, u2);
}

// Length 2P for an odd P (3, 5 or 7) as 2 x P by Good and Thomas's index maps,
// which need no twiddles between the two: x[(P a + 2 b) mod 2P] is row a,
// column b, and row c, column d of the result is X[(P c + (P + 1) d) mod 2P].
template <class S, int P>
TARVEX_KERNEL void dft_two_odd(typename S::V* x) {
    typename S::V e[P], o[P];
    for (int b = 0; b < P; ++b) {
        e[b] = x[(2 * b) % (2 * P)];
        o[b] = x[(P + 2 * b) % (2 * P)];
    }
    if constexpr (P == 3) {
        dft_odd<S, 3>(e, kRoots3);
        dft_odd<S, 3>(o, kRoots3);
    } else if constexpr (P == 5) {
        dft5<S>(e);
        dft5<S>(o);
    } else {
        dft_odd<S, P>(e, kRoots7);
        dft_odd<S, P>(o, kRoots7);
    }
    for (int d = 0; d < P; ++d) {
        const int k = ((P + 1) * d) % (2 * P);
        x[k] = S::add(e[d], o[d]);
        x[(k + P) % (2 * P)] = S::sub(e[d], o[d]);
    }
}

// A length-R DFT in place; roots are the radix's own (odd R above 7).
template <class S, int R>
TARVEX_KERNEL void dft(typename S::V* x, const double* roots) {
    if constexpr (R == 2) {
        dft2<S>(x);
    } else if constexpr (R == 3) {
        dft_odd<S, 3>(x, kRoots3);
    } else if constexpr (R == 4) {
        dft4<S>(x[0], x[1], x[2], x[3]);
    } else if constexpr (R == 5) {
        dft5<S>(x);
    } else if constexpr (R == 7) {
        dft_odd<S, 7>(x, kRoots7);
    } else if constexpr (R == 8) {
        dft8<S>(x);
    } else if constexpr (R == 6) {
        dft_two_odd<S, 3>(x);
    } else if constexpr (R == 10) {
        dft_two_odd<S, 5>(x);
    } else if constexpr (R == 14) {
        dft_two_odd<S, 7>(x);
    } else {
        static_assert(R % 2 == 1 && R > 7 && R <= static_cast<int>(kMaxRadix));
        dft_odd<S, R>(x, roots);
    }
}

}  // namespace
}  // namespace tarvex

#endif
