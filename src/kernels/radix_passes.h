// The radix passes and the pointwise products, written once against a vector
// layer S (vector_sse2.h), complex numbers S::complexes at a time. Each kernel
// set's source includes its layer and then this header, so that every set
// runs the same algorithm. Everything here has internal linkage: copies
// compiled for different instruction sets must never be merged by the linker.
//
// A pass is one Stockham step (Van Loan, Computational Frameworks for the FFT,
// 1.7): with s = n / r, it reads x[k + l j + s q] (q = 0 .. r-1), multiplies
// by W_{lr}^(qk), takes a length-r DFT, and writes y[k + l p + l r j]. The
// output is in natural order after the last pass, so no bit reversal is needed.
#ifndef TARVEX_KERNELS_RADIX_PASSES_H
#define TARVEX_KERNELS_RADIX_PASSES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "complex.h"
#include "cost_model.h"
#include "kernels/butterflies.h"
#include "kernels/chain_butterfly.h"
#include "kernels/one_complex.h"
#include "kernels/pass_twiddles.h"
#include "kernels/registers.h"
#include "mixed_plan.h"

namespace tarvex {
namespace {

// The first pass (l = 1) has no twiddles; it runs across j, where the inputs
// are contiguous. Butterfly j's outputs go to dst + 2p, the next lane's
// lane_stride doubles further on. With few registers the r offsets would
// live on the stack, so the loads step one pointer, as later passes do.
template <class T, int R>
TARVEX_KERNEL void butterfly_first(const double* in, std::size_t j, std::size_t s, double* dst,
                                   std::size_t lane_stride, const double* roots) {
    constexpr std::size_t r = R;
    typename T::V x[R];
    if constexpr (kFewRegisters) {
        const double* src = in + 2 * j;
        x[0] = T::load(src);
        for (std::size_t q = 1; q < r; ++q) {
            src = next_stream(src, 2 * s);
            x[q] = T::load(src);
        }
    } else {
        for (std::size_t q = 0; q < r; ++q) x[q] = T::load(in + 2 * (j + q * s));
    }
    dft<T, R>(x, roots);
    for (std::size_t p = 0; p < r; ++p) T::store_complex_lanes(dst + 2 * p, lane_stride, x[p]);
}

// The first pass split by the residue classes c of its input mod classes:
// butterfly j = c + classes i reads only class c, and writes to class c's
// part of out, n / classes values from out + 2 c n / classes, where the
// passes of that class alone would put it.
template <class S, int R>
void first_pass_by_classes(const double* in, double* out, std::size_t n, std::size_t classes,
                           const double* roots) {
    using N1 = typename OneComplex<S>::type;
    constexpr std::size_t w = S::complexes;
    constexpr std::size_t r = R;
    const std::size_t s = n / r, part = n / classes;
    // A few butterflies of one class before the next: each class's outputs
    // then go out in runs, while the inputs of the block stay in cache.
    constexpr std::size_t block = 8;
    const std::size_t count = s / classes;
    for (std::size_t i0 = 0; i0 < count; i0 += block) {
        const std::size_t i1 = i0 + block < count ? i0 + block : count;
        std::size_t c = 0;
        for (; c + w <= classes; c += w)
            for (std::size_t i = i0; i < i1; ++i)
                butterfly_first<S, R>(in, c + classes * i, s, out + 2 * (part * c + r * i),
                                      2 * part, roots);
        for (; c < classes; ++c)
            for (std::size_t i = i0; i < i1; ++i)
                butterfly_first<N1, R>(in, c + classes * i, s, out + 2 * (part * c + r * i),
                                       2 * part, roots);
    }
}

// A later pass at columns k .. k + S::complexes - 1 of group j, with those columns'
// twiddles.
template <class T, int R>
TARVEX_KERNEL void butterfly(const double* in, double* out, std::size_t k, std::size_t j,
                             std::size_t l, std::size_t s, const typename T::V* wr,
                             const typename T::V* wi, const double* roots) {
    using V = typename T::V;
    constexpr std::size_t r = R;
    V x[R];
    const double* src = in + 2 * (k + l * j);
    x[0] = T::load(src);
    for (std::size_t q = 1; q < r; ++q) {
        src = next_stream(src, 2 * s);
        V v = T::load(src);
        // Held, for radix 4, 8 and 9: the radix-10 and radix-14 butterflies,
        // with more values of their own to hold, lose by it.
        if constexpr (R == 4 || R == 8 || R == 9) in_register(v);
        x[q] = T::mul_add(v, wr[q], T::mul(T::swap(v), wi[q]));
    }
    dft<T, R>(x, roots);
    double* dst = out + 2 * (k + l * r * j);
    for (std::size_t p = 0; p < r; ++p, dst = next_stream(dst, 2 * l)) T::store(dst, x[p]);
}

// The twiddles of columns k .. k + S::complexes - 1 of a later pass read from
// the circle of its l r roots, W^(qk) at circle[q k], split as
// column_twiddles splits them.
template <class T, int R>
TARVEX_KERNEL void circle_twiddles(const double* circle, std::size_t k, typename T::V* wr,
                                   typename T::V* wi) {
    for (std::size_t q = 1; q < static_cast<std::size_t>(R); ++q) {
        const typename T::V w = T::load_complexes(circle + 2 * q * k, 2 * q);
        wr[q] = T::dup_re(w);
        wi[q] = T::dup_im_signed(w);
    }
}

// Columns k .. k + S::complexes - 1 of groups j0 .. j1 - 1 of a later pass,
// with their twiddles from the constant circle.
template <class T, int R>
TARVEX_KERNEL void column_fixed(const double* in, double* out, std::size_t k, std::size_t j0,
                                std::size_t j1, std::size_t l, std::size_t s, const double* circle,
                                const double* roots) {
    typename T::V wr[R];
    typename T::V wi[R];
    circle_twiddles<T, R>(circle, k, wr, wi);
    for (std::size_t j = j0; j < j1; ++j) butterfly<T, R>(in, out, k, j, l, s, wr, wi, roots);
}

// The same butterfly for one group, with few registers: the twiddles of
// columns k .. k + S::complexes - 1 read whole from the circle, each split
// where it is used, as a memory operand. Split beforehand, they would be
// twice as many vectors to hold, and with eight registers each would go to
// the stack and back. The products are butterfly's, to the bit.
template <class T, int R>
TARVEX_KERNEL void butterfly_circle(const double* in, double* out, std::size_t k, std::size_t j,
                                    std::size_t l, std::size_t s, const double* circle,
                                    const double* roots) {
    using V = typename T::V;
    constexpr std::size_t r = R;
    V w[R];
    for (std::size_t q = 1; q < r; ++q) w[q] = T::load_complexes(circle + 2 * q * k, 2 * q);
    V x[R];
    const double* src = in + 2 * (k + l * j);
    x[0] = T::load(src);
    for (std::size_t q = 1; q < r; ++q) {
        src = next_stream(src, 2 * s);
        x[q] = T::cmul(T::load(src), w[q]);
    }
    dft<T, R>(x, roots);
    double* dst = out + 2 * (k + l * r * j);
    for (std::size_t p = 0; p < r; ++p, dst = next_stream(dst, 2 * l)) T::store(dst, x[p]);
}

// Columns of a later pass, for groups j0 .. j1 - 1, with the constant circle.
template <class S, int R>
TARVEX_KERNEL void columns_fixed(const double* in, double* out, std::size_t j0, std::size_t j1,
                                 std::size_t l, std::size_t s, const double* circle,
                                 const double* roots) {
    using N1 = typename OneComplex<S>::type;
    std::size_t k = 0;
    for (; k + S::complexes <= l; k += S::complexes)
        column_fixed<S, R>(in, out, k, j0, j1, l, s, circle, roots);
    for (; k < l; ++k) column_fixed<N1, R>(in, out, k, j0, j1, l, s, circle, roots);
}

// Columns k .. k + S::complexes - 1 of groups j0 .. j1 - 1 of a later pass, whose
// W^k is w.
template <class T, int R>
TARVEX_KERNEL void column(const double* in, double* out, std::size_t k, std::size_t j0,
                          std::size_t j1, std::size_t l, std::size_t s, typename T::V w,
                          const double* roots) {
    if constexpr (kFewRegisters || kTwiddlesAsRead<R>) {
        if (j1 - j0 == 1) return butterfly_chain<T, R>(in, out, k, j0, l, s, w, roots);
    }
    typename T::V wr[R];
    typename T::V wi[R];
    column_twiddles<T, R>(w, wr, wi);
    for (std::size_t j = j0; j < j1; ++j) butterfly<T, R>(in, out, k, j, l, s, wr, wi, roots);
}

// column, with the twiddles from W^k and W^(2 k) (doubled_twiddles).
template <class T, int R>
TARVEX_KERNEL void column_doubled(const double* in, double* out, std::size_t k, std::size_t j0,
                                  std::size_t j1, std::size_t l, std::size_t s, typename T::V w,
                                  typename T::V v, const double* roots) {
    typename T::V wr[R];
    typename T::V wi[R];
    doubled_twiddles<T, R>(w, v, wr, wi);
    for (std::size_t j = j0; j < j1; ++j) butterfly<T, R>(in, out, k, j, l, s, wr, wi, roots);
}

// Whether a column's twiddles for groups groups come from table_twiddles,
// whose loads cost more than column_twiddles's products: where the groups
// share them, and for the odd radices from 11, whose butterflies cost more
// than either and whose long chains would pass W^k's rounding on up to
// 30-fold. For 11 and 13, whose chains are the shortest of those, only
// where the pass has columns enough (l) that a vector of width columns
// seldom wraps past the table's end: a wrapped vector is made lane by lane,
// which made their short passes of one group half as slow again (624, 832:
// 1.55x), where the chain costs 1.3 to 1.5 times FFTW's error against 0.9
// (radices 29 and 31 by the chain: 2.5 to 3 times, so they keep the table
// at 1.1 to 1.3 times the time). Where each butterfly makes its own, the
// loads cost more than the products.
constexpr std::size_t kTableGroupsMin = 2;
constexpr std::size_t kTableColumnsPerLane = 4;
template <int R>
TARVEX_KERNEL bool table_pays(std::size_t groups, std::size_t l = 0, std::size_t width = 1) {
    const bool long_chain =
        R > 10 && R % 2 == 1 && (R > 13 || l >= kTableColumnsPerLane * R * width);
    return long_chain || groups >= kTableGroupsMin;
}

// Columns k .. k + S::complexes - 1 of groups j0 .. j1 - 1 of a later pass,
// with their twiddles from tw[c] = W^c, c < l (table_twiddles).
template <class T, int R>
TARVEX_KERNEL void column_table(const double* in, double* out, std::size_t k, std::size_t j0,
                                std::size_t j1, std::size_t l, std::size_t s, const double* tw,
                                const double* roots) {
    typename T::V wr[R];
    typename T::V wi[R];
    table_twiddles<T>(tw, l, k, radix_turns<R>(roots), wr, wi, R);
    for (std::size_t j = j0; j < j1; ++j) butterfly<T, R>(in, out, k, j, l, s, wr, wi, roots);
}

// Columns k .. l - 1 of a later pass, for groups j0 .. j1 - 1, with W^c from
// tw[c], c < l, and W^(2 c) from dw[c] where dw is not null, or from tw[2 c]
// where evens (Stage::evens): S::complexes at a time, the rest on the
// narrower layers. groups: the groups table_pays weighs, j1 - j0 when 0.
template <class S, int R>
TARVEX_KERNEL void columns(const double* in, double* out, std::size_t k, std::size_t j0,
                           std::size_t j1, std::size_t l, std::size_t s, const double* tw,
                           const double* roots, const double* dw = nullptr, std::size_t groups = 0,
                           bool evens = false) {
    if (table_pays<R>(groups != 0 ? groups : j1 - j0, l, S::complexes)) {
        for (; k + S::complexes <= l; k += S::complexes)
            column_table<S, R>(in, out, k, j0, j1, l, s, tw, roots);
    } else if (evens) {
        for (; k + S::complexes <= l; k += S::complexes)
            column_doubled<S, R>(in, out, k, j0, j1, l, s, S::load(tw + 2 * k),
                                 S::load_even_complexes(tw + 4 * k), roots);
    } else if (dw != nullptr) {
        for (; k + S::complexes <= l; k += S::complexes)
            column_doubled<S, R>(in, out, k, j0, j1, l, s, S::load(tw + 2 * k), S::load(dw + 2 * k),
                                 roots);
    } else {
        for (; k + S::complexes <= l; k += S::complexes)
            column<S, R>(in, out, k, j0, j1, l, s, S::load(tw + 2 * k), roots);
    }
    if constexpr (S::complexes > 1) {
        if (k < l)
            columns<typename S::Narrow, R>(in, out, k, j0, j1, l, s, tw, roots, dw, groups, evens);
    }
}

// Columns k .. l - 1 of a later pass, for groups j0 .. j1 - 1, every twiddle
// from tw[c] = W^c by table_twiddles, whatever table_pays says
// (Stage::listed).
template <class S, int R>
TARVEX_KERNEL void columns_listed(const double* in, double* out, std::size_t k, std::size_t j0,
                                  std::size_t j1, std::size_t l, std::size_t s, const double* tw,
                                  const double* roots) {
    for (; k + S::complexes <= l; k += S::complexes)
        column_table<S, R>(in, out, k, j0, j1, l, s, tw, roots);
    if constexpr (S::complexes > 1) {
        if (k < l) columns_listed<typename S::Narrow, R>(in, out, k, j0, j1, l, s, tw, roots);
    }
}

// Columns k0 + f for f = f .. fine - 1, with W^(k0 + f) = tw[f] times the
// complex number at coarse; and where dw is not null (Stage::doubled),
// W^(2 (k0 + f)) = dw[f] times the one at dcoarse.
template <class S, int R>
TARVEX_KERNEL void columns_fine(const double* in, double* out, std::size_t k0, std::size_t f,
                                std::size_t j0, std::size_t j1, std::size_t l, std::size_t s,
                                const double* tw, const double* coarse, std::size_t fine,
                                const double* roots, const double* dw, const double* dcoarse) {
    const typename S::V c = S::broadcast_complex(coarse);
    if (dw != nullptr) {
        const typename S::V d = S::broadcast_complex(dcoarse);
        for (; f + S::complexes <= fine; f += S::complexes)
            column_doubled<S, R>(in, out, k0 + f, j0, j1, l, s, S::cmul(S::load(tw + 2 * f), c),
                                 S::cmul(S::load(dw + 2 * f), d), roots);
    } else {
        for (; f + S::complexes <= fine; f += S::complexes)
            column<S, R>(in, out, k0 + f, j0, j1, l, s, S::cmul(S::load(tw + 2 * f), c), roots);
    }
    if constexpr (S::complexes > 1) {
        if (f < fine)
            columns_fine<typename S::Narrow, R>(in, out, k0, f, j0, j1, l, s, tw, coarse, fine,
                                                roots, dw, dcoarse);
    }
}

// The twiddles W^(q k'), q = 1 .. r - 1, of columns k' = k .. k + T::complexes
// - 1 from the pass's tables of powers (Stage::powers): fine_q[k' % F] times
// coarse_q[k' / F], one product of two correctly rounded roots each, split
// as column_twiddles splits them. F, a power of two of at least 4, is a
// multiple of every vector's columns, and k of the vector's, so that the
// columns share one coarse entry.
template <class T, int R>
TARVEX_KERNEL void power_twiddles(const Stage& st, const double* tw, std::size_t k,
                                  typename T::V* wr, typename T::V* wi, std::size_t r = R) {
    const std::size_t f = std::size_t{1} << st.power_shift, block = power_block(st);
    const double* fine = tw + st.powers + 2 * (k & (f - 1));
    const double* coarse = tw + st.powers + 2 * (f + (k >> st.power_shift));
    const std::size_t radix = R != 0 ? R : r;
    for (std::size_t q = 1; q < radix; ++q, fine += block, coarse += block) {
        const typename T::V w = T::cmul(T::load(fine), T::broadcast_complex(coarse));
        wr[q] = T::dup_re(w);
        wi[q] = T::dup_im_signed(w);
    }
}

// Columns k .. l - 1 of groups j0 .. j1 - 1 of a long pass with tables of
// powers: S::complexes at a time, the rest on the narrower layers.
template <class S, int R>
TARVEX_KERNEL void columns_powers(const Stage& st, const double* tw, const double* in, double* out,
                                  std::size_t k, std::size_t j0, std::size_t j1, std::size_t s,
                                  const double* roots) {
    const std::size_t l = st.l;
    for (; k + S::complexes <= l; k += S::complexes) {
        typename S::V wr[R];
        typename S::V wi[R];
        power_twiddles<S, R>(st, tw, k, wr, wi);
        for (std::size_t j = j0; j < j1; ++j) butterfly<S, R>(in, out, k, j, l, s, wr, wi, roots);
    }
    if constexpr (S::complexes > 1) {
        if (k < l) columns_powers<typename S::Narrow, R>(st, tw, in, out, k, j0, j1, s, roots);
    }
}

// The same with W^k from coarse[k / fine] tw[k % fine], where fine divides l,
// and W^(2 k) from dcoarse[k / fine] dw[k % fine] where dw is not null.
template <class S, int R>
TARVEX_KERNEL void columns_split(const double* in, double* out, std::size_t j0, std::size_t j1,
                                 std::size_t l, std::size_t s, const double* tw,
                                 const double* coarse, std::size_t fine, const double* roots,
                                 const double* dw, const double* dcoarse) {
    for (std::size_t k = 0; k < l; k += fine, coarse += 2) {
        columns_fine<S, R>(in, out, k, 0, j0, j1, l, s, tw, coarse, fine, roots, dw, dcoarse);
        if (dw != nullptr) dcoarse += 2;
    }
}

// The first pass's butterflies j .. m - 1: S::complexes at a time, the rest on
// the narrower layers.
template <class S, int R>
TARVEX_KERNEL void firsts(const double* in, double* out, std::size_t j, std::size_t m,
                          std::size_t s, const double* roots) {
    for (; j + S::complexes <= m; j += S::complexes)
        butterfly_first<S, R>(in, j, s, out + 2 * R * j, 2 * R, roots);
    if constexpr (S::complexes > 1) {
        if (j < m) firsts<typename S::Narrow, R>(in, out, j, m, s, roots);
    }
}

// Columns from which a radix-3 first pass runs four-wide (see run_pass).
constexpr std::size_t kWideRadix3FirstMin = 32;

// Up to kL1Points a later pass makes each column's twiddles once and reuses
// them across all groups, and so up to kColumnOrderMax (the L2 cache) does a
// pass of at most kColumnGroupsMax groups, whose columns are few streams;
// the others go group by group, in the order of memory, which beyond the L2
// cache is much the faster, and make them afresh for each.
constexpr std::size_t kColumnGroupsMax = 16;
constexpr std::size_t kColumnOrderMax = std::size_t{1} << 16;
template <class S, int R>
void run_pass(const Stage& st, const double* tw, const double* in, double* out, std::size_t n,
              std::size_t classes = 1) {
    constexpr std::size_t r = R;
    const std::size_t l = st.l, s = n / r, m = s / l;
    // The whole plan's points and groups, by which the loops are chosen.
    const std::size_t wn = n * st.share, wm = m * st.share;
    const double* roots = tw + st.roots;
    const double* t = st.fixed != nullptr ? st.fixed : tw + st.tw;
    if (l == 1) {
        if (classes > 1) return first_pass_by_classes<S, R>(in, out, n, classes, roots);
        // A first pass's outputs leave a vector one complex number at a time.
        // On four-wide vectors a short radix-3 first pass, with too little
        // arithmetic to hide those extractions, runs faster two wide.
        if constexpr (S::complexes > 2 && R == 3) {
            if (wm < kWideRadix3FirstMin)
                return firsts<typename S::Narrow, R>(in, out, 0, m, s, roots);
        }
        firsts<S, R>(in, out, 0, m, s, roots);
        return;
    }
    // Short even lengths have the whole circle as constants (mixed_plan): the
    // passes of radix 2, 4, 6 and 8 read every W^(qk) from it, correctly
    // rounded, and so do the others where table_twiddles would pay; the rest
    // read W^k, k < l, and make the rest as columns does. With few registers,
    // split twiddles pay only where groups reuse them: there a pass of radix
    // 2, 4 or 8 with one group (the last of a short length), or past
    // kL1Points, reads them whole; and so does radix 8 on 16 registers
    // (kTwiddlesAsRead).
    const bool whole = wn <= kL1Points;
    if (st.fixed != nullptr &&
        (R == 2 || R == 4 || R == 6 || R == 8 || table_pays<R>(whole ? wm : 1, l, S::complexes))) {
        constexpr bool as_read = kFewRegisters || kTwiddlesAsRead<R>;
        constexpr bool circle = as_read && (R == 2 || R == 4 || R == 8);
        if (whole && (!circle || m > 1)) {
            columns_fixed<S, R>(in, out, 0, m, l, s, st.fixed, roots);
        } else if constexpr (circle) {
            using N1 = typename OneComplex<S>::type;
            for (std::size_t j = 0; j < m; ++j) {
                std::size_t k = 0;
                for (; k + S::complexes <= l; k += S::complexes)
                    butterfly_circle<S, R>(in, out, k, j, l, s, st.fixed, roots);
                for (; k < l; ++k) butterfly_circle<N1, R>(in, out, k, j, l, s, st.fixed, roots);
            }
        } else {
            for (std::size_t j = 0; j < m; ++j)
                columns_fixed<S, R>(in, out, j, j + 1, l, s, st.fixed, roots);
        }
        return;
    }
    if (wn <= kL1Points || (wm >= 2 && wm <= kColumnGroupsMax && wn <= kColumnOrderMax)) {
        // Only odd plans list their twiddles (Stage::listed): the even
        // radices' passes carry no code for it.
        if constexpr (R % 2 == 1) {
            if (st.listed) return columns_listed<S, R>(in, out, 0, 0, m, l, s, t, roots);
        }
        columns<S, R>(in, out, 0, 0, m, l, s, t, roots, st.doubled != 0 ? tw + st.doubled : nullptr,
                      wm, st.evens);
        return;
    }
    if constexpr (R > 10 && R % 2 == 1) {
        if (st.power_shift != 0) {
            for (std::size_t j = 0; j < m; ++j)
                columns_powers<S, R>(st, tw, in, out, 0, j, j + 1, s, roots);
            return;
        }
    }
    if (st.fine != 0) {
        const double* dw = st.doubled != 0 ? tw + st.doubled : nullptr;
        const double* dcoarse = st.doubled != 0 ? tw + st.doubled_coarse : nullptr;
        for (std::size_t j = 0; j < m; ++j)
            columns_split<S, R>(in, out, j, j + 1, l, s, t, tw + st.coarse, st.fine, roots, dw,
                                dcoarse);
        return;
    }
    const double* dw = st.doubled != 0 ? tw + st.doubled : nullptr;
    for (std::size_t j = 0; j < m; ++j) columns<S, R>(in, out, 0, j, j + 1, l, s, t, roots, dw);
}

// One pass of an odd prime radix r up to kMaxGenericRadix, known only when
// the pass runs: the steps of run_pass, with r a variable, and dft_odd and
// column_twiddles in their run-time form. The DFT is left to the compiler to
// inline or call: forced into every butterfly, its loops cost short lengths
// about a sixth more.
template <class T>
void dft_runtime(typename T::V* x, const double* cs, std::size_t r) {
    dft_odd<T, 0>(x, cs, r);
}

template <class T>
void generic_first(const double* in, double* out, std::size_t j, std::size_t s, std::size_t r,
                   const double* roots) {
    typename T::V x[kMaxGenericRadix];
    x[0] = T::load(in + 2 * j);
    for (std::size_t q = 1; q < r; ++q) x[q] = T::load(in + 2 * (j + q * s));
    dft_runtime<T>(x, roots, r);
    for (std::size_t p = 0; p < r; ++p) T::store_complex_lanes(out + 2 * (p + r * j), 2 * r, x[p]);
}

// x[q] = v_q W^(qk), q = 1 .. r - 1, r at most kMaxListedTwiddles: with
// powers its tables of powers in tw (power_twiddles), else from the pass's
// full table of W^c, c < l (table_twiddles); each twiddle one product of
// correctly rounded values.
template <class T>
TARVEX_KERNEL void generic_twiddled(const double* src, std::size_t s, std::size_t r,
                                    const double* table, std::size_t l, std::size_t k,
                                    const double* roots, typename T::V* x, const Stage* powers,
                                    const double* tw) {
    using V = typename T::V;
    V wr[kMaxListedTwiddles], wi[kMaxListedTwiddles];
    if (powers != nullptr)
        power_twiddles<T, 0>(*powers, tw, k, wr, wi, r);
    else
        table_twiddles<T>(table, l, k, roots, wr, wi, r);
    for (std::size_t q = 1; q < r; ++q) {
        const V v = T::load(src + 2 * q * s);
        x[q] = T::mul_add(v, wr[q], T::mul(T::swap(v), wi[q]));
    }
}

// The butterfly of columns k .. k + T::complexes - 1, group j: with circle
// the pass's circle of roots, W^(qk) at circle[q k]; else from its full
// table or tables of powers (generic_twiddled).
template <class T>
void generic_butterfly(const double* in, double* out, std::size_t k, std::size_t j, std::size_t l,
                       std::size_t s, std::size_t r, const double* circle, const double* table,
                       const double* roots, const Stage* powers = nullptr,
                       const double* tw = nullptr) {
    using V = typename T::V;
    V x[kMaxGenericRadix];
    const double* src = in + 2 * (k + l * j);
    x[0] = T::load(src);
    if (circle != nullptr) {
        for (std::size_t q = 1; q < r; ++q) {
            const V t = T::load_complexes(circle + 2 * q * k, 2 * q);
            const V v = T::load(src + 2 * q * s);
            x[q] = T::mul_add(v, T::dup_re(t), T::mul(T::swap(v), T::dup_im_signed(t)));
        }
    } else {
        generic_twiddled<T>(src, s, r, table, l, k, roots, x, powers, tw);
    }
    dft_runtime<T>(x, roots, r);
    double* dst = out + 2 * (k + l * r * j);
    for (std::size_t p = 0; p < r; ++p) T::store(dst + 2 * p * l, x[p]);
}

// The first pass's butterflies j .. m - 1, T::complexes at a time, the rest
// on the narrower layers: a radix above kMaxRadix has few groups (two or
// three at 2 p and 3 p), which one complex at a time would take at a
// quarter of an eight-lane layer's width.
template <class T>
void generic_firsts(const double* in, double* out, std::size_t j, std::size_t m, std::size_t s,
                    std::size_t r, const double* roots) {
    for (; j + T::complexes <= m; j += T::complexes) generic_first<T>(in, out, j, s, r, roots);
    if constexpr (T::complexes > 1) {
        if (j < m) generic_firsts<typename T::Narrow>(in, out, j, m, s, r, roots);
    }
}

// The butterflies of columns k .. l - 1 of group j, from a circle, a full
// table or tables of powers, T::complexes at a time and the rest on the
// narrower layers.
template <class T>
void generic_columns(const double* in, double* out, std::size_t k, std::size_t j, std::size_t l,
                     std::size_t s, std::size_t r, const double* circle, const double* table,
                     const double* roots, const Stage* powers = nullptr,
                     const double* tw = nullptr) {
    for (; k + T::complexes <= l; k += T::complexes)
        generic_butterfly<T>(in, out, k, j, l, s, r, circle, table, roots, powers, tw);
    if constexpr (T::complexes > 1) {
        if (k < l)
            generic_columns<typename T::Narrow>(in, out, k, j, l, s, r, circle, table, roots,
                                                powers, tw);
    }
}

template <class S>
void run_generic_pass(const Stage& st, const double* tw, const double* in, double* out,
                      std::size_t n) {
    const std::size_t r = st.radix, l = st.l, s = n / r, m = s / l;
    const double* roots = tw + st.roots;
    if (l == 1) return generic_firsts<S>(in, out, 0, m, s, r, roots);
    // Group by group, in the order of memory: with a circle of roots (the
    // constant one, or the plan's), S::complexes columns at a time.
    if (st.fixed != nullptr || generic_circle(r, l)) {
        const double* circle = st.fixed != nullptr ? st.fixed : tw + st.tw;
        for (std::size_t j = 0; j < m; ++j)
            generic_columns<S>(in, out, 0, j, l, s, r, circle, nullptr, roots);
        return;
    }
    // W^k in order in one table, or a long pass's tables of powers (its
    // fine and coarse tables would chain the products): S::complexes columns
    // at a time there too, each twiddle from them by one product.
    const Stage* powers = st.power_shift != 0 ? &st : nullptr;
    const double* table = st.fine == 0 ? tw + st.tw : nullptr;
    for (std::size_t j = 0; j < m; ++j)
        generic_columns<S>(in, out, 0, j, l, s, r, nullptr, table, roots, powers, tw);
}

// Calls f(std::integral_constant<int, radix>{}) for each radix up to
// kMaxRadix a plan can hold, so that each pass is compiled for its radix;
// the primes above it have run_generic_pass.
template <class F>
TARVEX_KERNEL void with_radix(std::uint32_t radix, F&& f) {
    switch (radix) {
        case 2:
            return f(std::integral_constant<int, 2>{});
        case 3:
            return f(std::integral_constant<int, 3>{});
        case 4:
            return f(std::integral_constant<int, 4>{});
        case 5:
            return f(std::integral_constant<int, 5>{});
        case 7:
            return f(std::integral_constant<int, 7>{});
        case 8:
            return f(std::integral_constant<int, 8>{});
        case 9:
            return f(std::integral_constant<int, 9>{});
        case 6:
            return f(std::integral_constant<int, 6>{});
        case 10:
            return f(std::integral_constant<int, 10>{});
        case 14:
            return f(std::integral_constant<int, 14>{});
        case 11:
            return f(std::integral_constant<int, 11>{});
        case 13:
            return f(std::integral_constant<int, 13>{});
        case 17:
            return f(std::integral_constant<int, 17>{});
        case 19:
            return f(std::integral_constant<int, 19>{});
        case 23:
            return f(std::integral_constant<int, 23>{});
        case 29:
            return f(std::integral_constant<int, 29>{});
        case 31:
            return f(std::integral_constant<int, 31>{});
        default:
            return;
    }
}

// Passes first .. last - 1 of plan (a transform of n points from first on)
// from in, in a and b in turn; returns whichever holds the result.
template <class S>
double* run_stages(const MixedPlan& plan, int first, int last, const double* tw, const double* in,
                   double* a, double* b, std::size_t n) {
    const double* src = in;
    double* dst = in == a ? b : a;
    for (int i = first; i < last; ++i) {
        const Stage& st = plan.stage[i];
        if (st.radix > kMaxRadix) {
            run_generic_pass<S>(st, tw, src, dst, n);
        } else {
            with_radix(st.radix, [&](auto r) {
                run_pass<S, decltype(r)::value>(st, tw, src, dst, n, plan.classes);
            });
        }
        src = dst;
        dst = dst == a ? b : a;
    }
    return dst == a ? b : a;
}

// Every pass over the whole transform, in turn.
template <class S>
double* run_plain(const MixedPlan& plan, const double* tw, const double* in, double* a, double* b) {
    if (plan.count == 0) {
        if (in != a) std::memcpy(a, in, 2 * plan.n * sizeof(double));
        return a;
    }
    return run_stages<S>(plan, 0, plan.count, tw, in, a, b, plan.n);
}

// a[k] = conj(a[k] b[k]) * c for k < count.
template <class S>
void conj_product(double* a, const double* b, std::size_t count, double c) {
    std::size_t k = 0;
    for (; k + S::complexes <= count; k += S::complexes)
        S::store(a + 2 * k, S::scale(S::conj(S::cmul(S::load(a + 2 * k), S::load(b + 2 * k))), c));
    if constexpr (S::complexes > 1) {
        if (k < count) conj_product<typename S::Narrow>(a + 2 * k, b + 2 * k, count - k, c);
    }
}

}  // namespace
}  // namespace tarvex

#endif
