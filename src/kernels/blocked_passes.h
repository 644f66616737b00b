// The passes of a long transform in cache-sized blocks (MixedPlan::split),
// written once against a vector layer S like radix_passes.h, and run_mixed,
// the kernel table's entry to every plan.
//
// With n = n1 n2 and n1 the product of the radices below split, the Stockham
// passes fall into two phases whose blocks are independent:
// - below split, the transform of length n1 of each column c < n2, the values
//   x[c + n2 t]. The passes of cols columns, as if gathered into
//   g[c' + cols t], are the same passes with the same twiddles over a
//   transform of cols n1 points, and they leave the columns' results side by
//   side, at [n1 c, n1 (c + cols)) of the output.
// - from split on, each residue k mod n1: a pass reads and writes only the
//   values at k + n1 m. Those of lanes residues, as if gathered into
//   g[k' + lanes m], take the same passes with l and s lanes / n1 times
//   theirs, where column k' + lanes u of the block is column k + k' + n1 u of
//   the whole pass and takes its twiddle.
// A block's first pass reads the transform where it lies, its passes run in
// two buffers of the working space, and its last pass writes the transform
// where the plain order puts it; the output is the same, bit for bit.
#ifndef TARVEX_KERNELS_BLOCKED_PASSES_H
#define TARVEX_KERNELS_BLOCKED_PASSES_H

#include <cstddef>

#include "align.h"
#include "cost_model.h"
#include "kernels/radix_passes.h"
#include "mixed_plan.h"

namespace tarvex {
namespace {

// Groups ahead whose rows a block's first pass asks the memory for: the rows
// lie pages apart, where the processor's own prefetchers do not look.
constexpr std::size_t kAhead = 4;

// Asks for the cache lines of count complex values at p.
TARVEX_KERNEL void prefetch(const double* p, std::size_t count) {
#if defined(__GNUC__)
    for (std::size_t c = 0; c < 2 * count; c += 8) __builtin_prefetch(p + c, 0, 2);
#else
    (void)p;
    (void)count;
#endif
}

// The first pass of the block of columns c .. c + cols - 1: from the whole
// input x, into g as the first pass over the gathered columns would write it.
template <class S, int R>
void first_column_pass(const double* x, std::size_t n, std::size_t n1, std::size_t c,
                       std::size_t cols, const double* roots, double* g) {
    using N1 = typename S::Narrow;
    constexpr std::size_t w = S::complexes, r = R;
    const std::size_t n2 = n / n1, s = n / r, groups = n1 / r;
    for (std::size_t v = 0; v < groups; ++v) {
        const double* src = x + 2 * (c + n2 * v);
        if (v + kAhead < groups)
            for (std::size_t q = 0; q < r; ++q) prefetch(src + 2 * (n2 * kAhead + s * q), cols);
        double* dst = g + 2 * r * cols * v;
        std::size_t k = 0;
        for (; k + w <= cols; k += w) butterfly_first<S, R>(src, dst, k, s, roots);
        for (; k < cols; ++k) butterfly_first<N1, R>(src, dst, k, s, roots);
    }
}

// Where a pass of a block of residues reads and writes: column c of run u,
// group j, input q at in[c + in_run u + in_group j + in_q q], output p at
// out[c + out_run u + out_group j + out_p p] (complex values).
struct LaneSteps {
    std::size_t in_run, in_group, in_q;
    std::size_t out_run, out_group, out_p;
};

// W^k of pass st for columns k .. k + T::complexes - 1, which lie in one run
// of its fine table when it has one: the same products as columns_split.
template <class T>
TARVEX_KERNEL typename T::V pass_twiddle(const Stage& st, const double* tw, std::size_t k) {
    if (st.fixed != nullptr) return T::load(st.fixed + 2 * k);
    if (st.fine == 0) return T::load(tw + st.tw + 2 * k);
    return T::cmul(T::load(tw + st.tw + 2 * (k % st.fine)),
                   T::broadcast_complex(tw + st.coarse + 2 * (k / st.fine)));
}

// Columns c .. c + T::complexes - 1 of one run, groups j0 .. j1 - 1, with
// those columns' W^k w.
template <class T, int R>
TARVEX_KERNEL void lane_column(const double* in, double* out, const LaneSteps& d, std::size_t j0,
                               std::size_t j1, typename T::V w, const double* roots) {
    using V = typename T::V;
    constexpr std::size_t r = R;
    V wr[R], wi[R];
    column_twiddles<T, R>(w, wr, wi);
    for (std::size_t j = j0; j < j1; ++j) {
        const double* src = in + 2 * d.in_group * j;
        V x[R];
        x[0] = T::load(src);
        for (std::size_t q = 1; q < r; ++q) {
            const V v = T::load(src + 2 * d.in_q * q);
            x[q] = T::mul_add(v, wr[q], T::mul(T::swap(v), wi[q]));
        }
        dft<T, R>(x, roots);
        double* dst = out + 2 * d.out_group * j;
        for (std::size_t p = 0; p < r; ++p) T::store(dst + 2 * d.out_p * p, x[p]);
    }
}

// Groups j0 .. j1 - 1 of a pass from split on over the block of residues
// first .. first + lanes - 1 mod stride (= n1): run u of the block is
// column first + stride u of the pass and the lanes after it.
template <class S, int R>
void lane_groups(const Stage& st, const double* tw, const double* in, double* out,
                 const LaneSteps& d, std::size_t lanes, std::size_t runs, std::size_t stride,
                 std::size_t first, std::size_t j0, std::size_t j1) {
    using N1 = typename S::Narrow;
    constexpr std::size_t w = S::complexes;
    const double* roots = tw + st.roots;
    for (std::size_t u = 0; u < runs; ++u) {
        const double* src = in + 2 * d.in_run * u;
        double* dst = out + 2 * d.out_run * u;
        const std::size_t k = first + stride * u;
        std::size_t c = 0;
        for (; c + w <= lanes; c += w)
            lane_column<S, R>(src + 2 * c, dst + 2 * c, d, j0, j1, pass_twiddle<S>(st, tw, k + c),
                              roots);
        for (; c < lanes; ++c)
            lane_column<N1, R>(src + 2 * c, dst + 2 * c, d, j0, j1, pass_twiddle<N1>(st, tw, k + c),
                               roots);
    }
}

// A pass from split on over a block of lanes residues, points = lanes n2
// values: up to kL1Points column by column, beyond it group by group, as
// run_pass goes. A pass that reads the whole transform asks for its rows
// ahead.
template <class S, int R>
void run_lane_pass(const Stage& st, const double* tw, const double* in, double* out,
                   const LaneSteps& d, std::size_t lanes, std::size_t stride, std::size_t first,
                   std::size_t points, bool strided) {
    const std::size_t runs = st.l / stride, m = points / (R * lanes * runs);
    if (points <= kL1Points && !strided) {
        lane_groups<S, R>(st, tw, in, out, d, lanes, runs, stride, first, 0, m);
        return;
    }
    for (std::size_t j = 0; j < m; ++j) {
        if (strided && j + kAhead < m)
            for (std::size_t q = 0; q < static_cast<std::size_t>(R); ++q)
                prefetch(in + 2 * (d.in_group * (j + kAhead) + d.in_q * q), lanes);
        lane_groups<S, R>(st, tw, in, out, d, lanes, runs, stride, first, j, j + 1);
    }
}

template <class S>
double* run_blocked(const MixedPlan& plan, double* tw, const double* in, double* a, double* b) {
    const std::size_t n = plan.n, split = static_cast<std::size_t>(plan.split);
    const std::size_t count = static_cast<std::size_t>(plan.count);
    const std::size_t n1 = plan.stage[split].l, n2 = n / n1;
    const std::size_t cols = plan.cols, lanes = plan.lanes;
    double* out = in == a ? b : a;
    double* g[2] = {tw + plan.work, tw + plan.work + align8(2 * plan.work_points)};

    // Stage i of a block of columns writes g[i % 2], the last one the output.
    const std::size_t col_points = cols * n1;
    for (std::size_t c = 0; c < n2; c += cols) {
        double* block = out + 2 * n1 * c;
        const Stage& st0 = plan.stage[0];
        with_radix(st0.radix, [&](auto r) {
            first_column_pass<S, decltype(r)::value>(in, n, n1, c, cols, tw + st0.roots,
                                                     split == 1 ? block : g[0]);
        });
        for (std::size_t i = 1; i < split; ++i) {
            const Stage& st = plan.stage[i];
            double* to = i + 1 == split ? block : g[i % 2];
            with_radix(st.radix, [&](auto r) {
                run_pass<S, decltype(r)::value>(st, tw, g[(i - 1) % 2], to, col_points);
            });
        }
    }

    // Stage i of a block of residues reads the output (the first) or
    // g[(i - split - 1) % 2], and writes g[(i - split) % 2] or the output (the
    // last). A block of one pass goes through g: it must read all its values
    // before it writes any.
    const std::size_t lane_points = lanes * n2;
    for (std::size_t k = 0; k < n1; k += lanes) {
        double* block = out + 2 * k;
        for (std::size_t i = split; i < count; ++i) {
            const Stage& st = plan.stage[i];
            const std::size_t r = st.radix, l2 = st.l / n1, l = lanes * l2;
            const bool first = i == split, last = i + 1 == count && !first;
            const LaneSteps d{
                first ? n1 : lanes, first ? n1 * l2 : l,        first ? n / r : lane_points / r,
                last ? n1 : lanes,  last ? n1 * l2 * r : l * r, last ? n1 * l2 : l};
            const double* from = first ? block : g[(i - split - 1) % 2];
            double* to = last ? block : g[(i - split) % 2];
            with_radix(st.radix, [&](auto rc) {
                run_lane_pass<S, decltype(rc)::value>(st, tw, from, to, d, lanes, n1, k,
                                                      lane_points, first);
            });
        }
        if (count == split + 1) {
            const double* g0 = g[0];
            for (std::size_t m = 0; m < n2; ++m)
                for (std::size_t c = 0; c < lanes; ++c) {
                    block[2 * (n1 * m + c)] = g0[2 * (lanes * m + c)];
                    block[2 * (n1 * m + c) + 1] = g0[2 * (lanes * m + c) + 1];
                }
        }
    }
    return out;
}

// Every radix a plan holds has a pass (factorise never plans another).
template <class S>
double* run_mixed(const MixedPlan& plan, double* tw, const double* in, double* a, double* b) {
    if (plan.split != 0) return run_blocked<S>(plan, tw, in, a, b);
    return run_plain<S>(plan, tw, in, a, b);
}

}  // namespace
}  // namespace tarvex

#endif
