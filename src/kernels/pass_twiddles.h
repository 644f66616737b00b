// The twiddles W^(q k) of a later radix pass: made by products from W^k
// (column_twiddles), or from W^k and W^(2 k) (doubled_twiddles), or from its
// table of W_L^c, c < l (L = l r, each correctly rounded), and the radix's
// own roots: with q k = b l + c,
//   W_L^(q k) = W_L^c W_r^b,
// one product of two correctly rounded values, exact when b = 0 or r is 2
// or 4. Making W^(q k) as products of W^k instead passes W^k's own rounding
// on q-fold, which for the larger radices made the twiddles the largest part
// of a transform's error. Everything here has internal linkage, as in
// radix_passes.h.
#ifndef TARVEX_KERNELS_PASS_TWIDDLES_H
#define TARVEX_KERNELS_PASS_TWIDDLES_H

#include <cstddef>

#include "kernels/butterflies.h"
#include "kernels/one_complex.h"

namespace tarvex {
namespace {

// cos and sin of 2 pi b / r for b < r, interleaved, for the radices whose
// roots neither the plan's table nor the butterflies hold.
constexpr double kTurns2[] = {1.0, 0.0, -1.0, 0.0};
constexpr double kTurns4[] = {1.0, 0.0, 0.0, 1.0, -1.0, 0.0, 0.0, -1.0};
constexpr double kTurns5[] = {1.0,
                              0.0,
                              0.30901699437494745,
                              0.9510565162951535,
                              -0.8090169943749475,
                              0.5877852522924731,
                              -0.8090169943749475,
                              -0.5877852522924731,
                              0.30901699437494745,
                              -0.9510565162951535};
constexpr double kTurns8[] = {1.0,  0.0,  0.7071067811865476,  0.7071067811865476,
                              0.0,  1.0,  -0.7071067811865476, 0.7071067811865476,
                              -1.0, 0.0,  -0.7071067811865476, -0.7071067811865476,
                              0.0,  -1.0, 0.7071067811865476,  -0.7071067811865476};
constexpr double kTurns6[] = {1.0,  0.0, 0.5,  0.8660254037844386,  -0.5, 0.8660254037844386,
                              -1.0, 0.0, -0.5, -0.8660254037844386, 0.5,  -0.8660254037844386};
constexpr double kTurns10[] = {1.0,
                               0.0,
                               0.8090169943749475,
                               0.5877852522924731,
                               0.30901699437494745,
                               0.9510565162951535,
                               -0.30901699437494745,
                               0.9510565162951535,
                               -0.8090169943749475,
                               0.5877852522924731,
                               -1.0,
                               0.0,
                               -0.8090169943749475,
                               -0.5877852522924731,
                               -0.30901699437494745,
                               -0.9510565162951535,
                               0.30901699437494745,
                               -0.9510565162951535,
                               0.8090169943749475,
                               -0.5877852522924731};
constexpr double kTurns14[] = {1.0,
                               0.0,
                               0.9009688679024191,
                               0.4338837391175581,
                               0.6234898018587335,
                               0.7818314824680298,
                               0.2225209339563144,
                               0.9749279121818236,
                               -0.2225209339563144,
                               0.9749279121818236,
                               -0.6234898018587335,
                               0.7818314824680298,
                               -0.9009688679024191,
                               0.4338837391175581,
                               -1.0,
                               0.0,
                               -0.9009688679024191,
                               -0.4338837391175581,
                               -0.6234898018587335,
                               -0.7818314824680298,
                               -0.2225209339563144,
                               -0.9749279121818236,
                               0.2225209339563144,
                               -0.9749279121818236,
                               0.6234898018587335,
                               -0.7818314824680298,
                               0.9009688679024191,
                               -0.4338837391175581};

// cos and sin of 2 pi b / R, b < R, interleaved: from the constants above or
// the butterflies', else roots, the plan's copy of the radix's own (odd
// radices above 7, and R = 0, a radix known only when the pass runs).
template <int R>
constexpr const double* radix_turns(const double* roots) {
    if constexpr (R == 2) return kTurns2;
    if constexpr (R == 3) return kRoots3;
    if constexpr (R == 4) return kTurns4;
    if constexpr (R == 5) return kTurns5;
    if constexpr (R == 7) return kRoots7;
    if constexpr (R == 8) return kTurns8;
    if constexpr (R == 6) return kTurns6;
    if constexpr (R == 10) return kTurns10;
    if constexpr (R == 14) return kTurns14;
    return roots;
}

// The twiddles of columns k .. k + S::complexes - 1 of a later pass from w, their
// W^k: W^(qk) = W^(floor(q/2) k) W^(ceil(q/2) k) is formed here, at most
// three products deep, with each root split as (re, re) and (-im, im), where
// products need no shuffles. A table r - 1 times smaller is cheaper to make
// than these few multiplications.
// R is the radix, or 0 for one known only when the pass runs, given as r.
template <class T, int R>
TARVEX_KERNEL void column_twiddles(typename T::V w, typename T::V* wr, typename T::V* wi,
                                   std::size_t r = R) {
    wr[1] = T::dup_re(w);
    wi[1] = T::dup_im_signed(w);
    const std::size_t radix = R != 0 ? R : r;
    for (std::size_t q = 2; q < radix; ++q) {
        const std::size_t a = q / 2, b = q - q / 2;
        wr[q] = T::mul_sub(wr[a], wr[b], T::mul(wi[a], wi[b]));
        wi[q] = T::mul_add(wr[a], wi[b], T::mul(wi[a], wr[b]));
    }
}

// The twiddles of columns k .. k + S::complexes - 1 from w = W^k and v =
// W^(2 k), each made apart (Stage::doubled), split as column_twiddles splits
// them: W^(2 a k) = W^(2 floor(a/2) k) W^(2 ceil(a/2) k) and W^((2 a + 1) k)
// = W^(2 a k) W^k, which pass on v's rounding a-fold and w's once, where the
// chain from w alone passes on its rounding q-fold.
template <class T, int R>
TARVEX_KERNEL void doubled_twiddles(typename T::V w, typename T::V v, typename T::V* wr,
                                    typename T::V* wi) {
    wr[1] = T::dup_re(w);
    wi[1] = T::dup_im_signed(w);
    // A radix-2 pass takes no W^(2 k) (takes_doubled), but is compiled here.
    if constexpr (R > 2) {
        wr[2] = T::dup_re(v);
        wi[2] = T::dup_im_signed(v);
        for (std::size_t q = 3; q < static_cast<std::size_t>(R); ++q) {
            const std::size_t a = q % 2 == 1 ? q - 1 : q / 4 * 2, b = q % 2 == 1 ? 1 : q - a;
            wr[q] = T::mul_sub(wr[a], wr[b], T::mul(wi[a], wi[b]));
            wi[q] = T::mul_add(wr[a], wi[b], T::mul(wi[a], wr[b]));
        }
    } else {
        (void)v;
    }
}

// W_L^(q k') for the columns k' = k .. k + T::complexes - 1 of a pass of
// radix r with l columns, from c = q k mod l and b = q k div l: each column's
// W_L^c' W_r^b' with its own c' < l and b', so that every vector width gives
// the same bits; one strided load where the columns' c' do not wrap past l,
// else lane by lane. table[c] = W_L^c; turns as radix_turns gives it.
template <class T>
TARVEX_KERNEL typename T::V table_twiddle(const double* table, std::size_t l, const double* turns,
                                          std::size_t q, std::size_t c, std::size_t b) {
    using N1 = typename OneComplex<T>::type;
    constexpr std::size_t w = T::complexes;
    // W_r^b = cos - i sin of 2 pi b / r; b = 0 needs no product.
    if (c + q * (w - 1) < l) {
        const typename T::V v = T::load_complexes(table + 2 * c, 2 * q);
        return b == 0 ? v : T::cmul_by(v, turns[2 * b], -turns[2 * b + 1]);
    }
    alignas(64) double lanes[2 * w];
    for (std::size_t j = 0; j < w; ++j) {
        const typename N1::V v = N1::load(table + 2 * c);
        N1::store(lanes + 2 * j, b == 0 ? v : N1::cmul_by(v, turns[2 * b], -turns[2 * b + 1]));
        for (c += q; c >= l; c -= l) ++b;
    }
    return T::load(lanes);
}

// The twiddles of those columns for q = 1 .. r-1, split as column_twiddles
// splits them (wr[q] = (re, re), wi[q] = (-im, im)); k + T::complexes <= l.
template <class T>
TARVEX_KERNEL void table_twiddles(const double* table, std::size_t l, std::size_t k,
                                  const double* turns, typename T::V* wr, typename T::V* wi,
                                  std::size_t r) {
    const typename T::V w1 = T::load(table + 2 * k);
    wr[1] = T::dup_re(w1);
    wi[1] = T::dup_im_signed(w1);
    std::size_t c = k, b = 0;  // q k = b l + c
    for (std::size_t q = 2; q < r; ++q) {
        c += k;
        const bool wrap = c >= l;
        c -= wrap ? l : 0;
        b += wrap ? 1 : 0;
        const typename T::V v = table_twiddle<T>(table, l, turns, q, c, b);
        wr[q] = T::dup_re(v);
        wi[q] = T::dup_im_signed(v);
    }
}

}  // namespace
}  // namespace tarvex

#endif
