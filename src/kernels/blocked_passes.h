// The passes of a long transform in cache-sized blocks (MixedPlan::split),
// written once against a vector layer S like radix_passes.h, and run_mixed,
// the kernel table's entry to every plan.
//
// The four-step order, with n = n1 n2 and n1 the product of the radices below
// split: X[k + n1 m] = sum_c W_n2^(c m) W_n^(c k) y_c[k], where y_c is the
// length-n1 transform of the column x[c + n2 t], t < n1.
// - Columns: the passes below split over cols columns, as if gathered into
//   g[c' + cols t], are the Stockham passes of a transform of cols n1 points
//   with the twiddles of length n1; they leave y_c at [n1 c, n1 (c + 1)).
// - Rows: for lanes residues k at a time, the rows y_c[k] W_n^(c k), c < n2,
//   as if gathered into g[k' + lanes c], take the passes from split on, a
//   transform of length n2 whose twiddles every lane shares; the product by
//   W_n^(c k) is the first pass's, and the last pass writes X[k + n1 m].
// A block's first pass reads the transform where it lies, its passes run in
// two buffers of the working space, which a second-level cache holds, and
// its last pass writes the transform in place: the whole transform is read
// and written twice, where the plain order does so once per pass.
#ifndef TARVEX_KERNELS_BLOCKED_PASSES_H
#define TARVEX_KERNELS_BLOCKED_PASSES_H

#include <cstddef>
#include <cstdint>

#include "align.h"
#include "cost_model.h"
#include "kernels/one_complex.h"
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

// The first vector of each step over a block of count columns or rows
// (count >= S::complexes): where count is not a whole number of vectors, the
// last vector overlaps the one before it and computes some of the same
// values again, with the same operations, so that no code for a tail is
// needed.
template <class S>
TARVEX_KERNEL std::size_t lane_at(std::size_t c, std::size_t count) {
    return c + S::complexes <= count ? c : count - S::complexes;
}

// The first pass of the block of columns c .. c + cols - 1: from the whole
// input x, into g as the first pass over the gathered columns would write it.
template <class S, int R>
void first_column_pass(const double* x, std::size_t n, std::size_t n1, std::size_t c,
                       std::size_t cols, const double* roots, double* g) {
    constexpr std::size_t r = R;
    const std::size_t n2 = n / n1, s = n / r, groups = n1 / r;
    for (std::size_t v = 0; v < groups; ++v) {
        const double* src = x + 2 * (c + n2 * v);
        if (v + kAhead < groups)
            for (std::size_t q = 0; q < r; ++q) prefetch(src + 2 * (n2 * kAhead + s * q), cols);
        double* dst = g + 2 * r * cols * v;
        for (std::size_t k = 0; k < cols; k += S::complexes) {
            const std::size_t e = lane_at<S>(k, cols);
            butterfly_first<S, R>(src, e, s, dst + 2 * r * e, 2 * r, roots);
        }
    }
}

// A length-R butterfly from src, inputs in_step apart, to dst, outputs
// out_step apart (complex values), stored past the caches when stream; with
// twiddles wr, wi on inputs 1 .. R-1.
template <class S, int R>
TARVEX_KERNEL void butterfly_steps(const double* src, std::size_t in_step, double* dst,
                                   std::size_t out_step, const typename S::V* wr,
                                   const typename S::V* wi, const double* roots, bool stream) {
    using V = typename S::V;
    constexpr std::size_t r = R;
    V x[R];
    x[0] = S::load(src);
    for (std::size_t q = 1; q < r; ++q) {
        const V v = S::load(src + 2 * in_step * q);
        x[q] = S::mul_add(v, wr[q], S::mul(S::swap(v), wi[q]));
    }
    dft<S, R>(x, roots);
    for (std::size_t p = 0; p < r; ++p) {
        if (stream)
            S::stream(dst + 2 * out_step * p, x[p]);
        else
            S::store(dst + 2 * out_step * p, x[p]);
    }
}

// The first pass from split on, for rows k .. k + lanes - 1: the rows'
// values y[k + k' + n1 c] times W_n^((k + k') c) = a[c] b[lanes c + k'], from
// the whole of y, into g[k' + lanes c'] as the first pass of a transform of
// length n2 over each row leaves them.
template <class S, int R>
void first_row_pass(const double* y, std::size_t n, std::size_t n1, std::size_t k,
                    std::size_t lanes, const double* a, const double* b, const double* roots,
                    double* g) {
    constexpr std::size_t r = R;
    const std::size_t n2 = n / n1, s = n2 / r;
    const double* rows = y + 2 * k;
    for (std::size_t j = 0; j < s; ++j) {
        if (j + kAhead < s)
            for (std::size_t q = 0; q < r; ++q)
                prefetch(rows + 2 * n1 * (j + kAhead + s * q), lanes);
        for (std::size_t i = 0; i < lanes; i += S::complexes) {
            const std::size_t e = lane_at<S>(i, lanes);
            typename S::V x[R];
            for (std::size_t q = 0; q < r; ++q) {
                const std::size_t c = j + s * q;
                const auto w =
                    S::cmul(S::broadcast_complex(a + 2 * c), S::load(b + 2 * (lanes * c + e)));
                x[q] = S::cmul(S::load(rows + 2 * (n1 * c + e)), w);
            }
            dft<S, R>(x, roots);
            for (std::size_t p = 0; p < r; ++p) S::store(g + 2 * (lanes * (p + r * j) + e), x[p]);
        }
    }
}

// W^(q u), q < R, of column u from the tables of powers (Stage::powers),
// one product each: fine_q[u % F] coarse_q[u / F], into w[2 q], w[2 q + 1].
template <int R>
TARVEX_KERNEL void power_roots(const Stage& st, const double* tw, std::size_t u, double* w) {
    const std::size_t f = std::size_t{1} << st.power_shift, block = power_block(st);
    const double* fine = tw + st.powers + 2 * (u & (f - 1));
    const double* coarse = tw + st.powers + 2 * (f + (u >> st.power_shift));
    for (std::size_t q = 1; q < static_cast<std::size_t>(R); ++q, fine += block, coarse += block) {
        const double a = fine[0], b = fine[1], c = coarse[0], d = coarse[1];
        w[2 * q] = a * c - b * d;
        w[2 * q + 1] = a * d + b * c;
    }
}

// The twiddles W^(q u), q < R, of column u of pass st (l > 1), for every
// lane, split as column_twiddles splits them: read from the constant circle
// where the pass has one, as the plain passes read them, else made from its
// tables of powers where it has them, one product each, else formed from W^u.
template <class S, int R>
TARVEX_KERNEL void shared_twiddles(const Stage& st, const double* tw, std::size_t u,
                                   typename S::V* wr, typename S::V* wi) {
    if (st.fixed != nullptr) {
        for (std::size_t q = 1; q < static_cast<std::size_t>(R); ++q) {
            const typename S::V w = S::broadcast_complex(st.fixed + 2 * q * u);
            wr[q] = S::dup_re(w);
            wi[q] = S::dup_im_signed(w);
        }
        return;
    }
    using N1 = typename OneComplex<S>::type;
    if (st.power_shift != 0) {
        double w[2 * R];
        power_roots<R>(st, tw, u, w);
        for (std::size_t q = 1; q < static_cast<std::size_t>(R); ++q) {
            const typename S::V b = S::broadcast_complex(w + 2 * q);
            wr[q] = S::dup_re(b);
            wi[q] = S::dup_im_signed(b);
        }
        return;
    }
    if (st.fine == 0)
        return column_twiddles<S, R>(S::broadcast_complex(tw + st.tw + 2 * u), wr, wi);
    double w[2];
    N1::store(w, N1::cmul(N1::load(tw + st.tw + 2 * (u % st.fine)),
                          N1::load(tw + st.coarse + 2 * (u / st.fine))));
    column_twiddles<S, R>(S::broadcast_complex(w), wr, wi);
}

// Group j, column u, of a later pass over a block of rows held as
// g[k' + lanes c]: all lanes take the twiddles of column u. The last pass
// writes to to (the rows' place in y, their values n1 apart), the others
// to out.
template <class S, int R>
TARVEX_KERNEL void row_column(const Stage& st, const double* tw, const double* in, double* out,
                              std::size_t lanes, std::size_t points, std::size_t u, std::size_t j,
                              double* to, std::size_t n1) {
    using V = typename S::V;
    constexpr std::size_t w = S::complexes, r = R;
    const std::size_t l = st.l, cl = lanes * l, s = points / r;
    const double* roots = tw + st.roots;
    V wr[R], wi[R];
    shared_twiddles<S, R>(st, tw, u, wr, wi);
    const double* src = in + 2 * (lanes * u + cl * j);
    double* dst =
        to != nullptr ? to + 2 * n1 * (u + l * r * j) : out + 2 * (lanes * u + cl * r * j);
    const std::size_t step = to != nullptr ? n1 * l : cl;
    // The last pass's results go past the caches where they are whole
    // vectors at aligned places: they are read again only after the whole
    // transform, and every line is written whole.
    const bool stream =
        to != nullptr && lanes % w == 0 && reinterpret_cast<std::uintptr_t>(to) % sizeof(V) == 0;
    for (std::size_t c = 0; c < lanes; c += w) {
        const std::size_t e = 2 * lane_at<S>(c, lanes);
        butterfly_steps<S, R>(src + e, s, dst + e, step, wr, wi, roots, stream);
    }
}

// A later pass over a block of rows, group by group in the order of memory:
// a block holds more than the first-level cache.
template <class S, int R>
void run_row_pass(const Stage& st, const double* tw, const double* in, double* out,
                  std::size_t lanes, std::size_t points, double* to, std::size_t n1) {
    const std::size_t l = st.l, m = points / (R * lanes * l);
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t u = 0; u < l; ++u)
            row_column<S, R>(st, tw, in, out, lanes, points, u, j, to, n1);
}

template <class S>
double* run_blocked(const MixedPlan& plan, double* tw, const double* in, double* a, double* b) {
    const std::size_t n = plan.n, split = static_cast<std::size_t>(plan.split);
    const std::size_t count = static_cast<std::size_t>(plan.count);
    const std::size_t n1 = plan.n1, n2 = n / n1;
    const std::size_t cols = plan.cols, lanes = plan.lanes;
    double* out = in == a ? b : a;
    double* g[2] = {tw + plan.work, tw + plan.work + align8(2 * plan.work_points)};

    // Stage i of a block of columns writes g[i % 2], the last one the output.
    const std::size_t col_points = cols * n1;
    for (std::size_t c = 0; c < n2; c += cols) {
        double* block = out + 2 * n1 * c;
        const Stage& st0 = plan.stage[0];
        with_radix(st0.radix, [&](auto r) {
            first_column_pass<S, decltype(r)::value>(in, n, n1, c, cols, tw + st0.roots, g[0]);
        });
        for (std::size_t i = 1; i < split; ++i) {
            const Stage& st = plan.stage[i];
            double* to = i + 1 == split ? block : g[i % 2];
            with_radix(st.radix, [&](auto r) {
                run_pass<S, decltype(r)::value>(st, tw, g[(i - 1) % 2], to, col_points);
            });
        }
    }

    // Stage split + i of a block of rows writes g[i % 2], the last one the
    // output. Each phase has two passes or more (mixed_plan), so a block's
    // first pass reads its values before its last writes them.
    const std::size_t row_points = lanes * n2;
    const double* lo = tw + plan.inter;                   // W_n^t, t < n1
    const double* hi = lo + 2 * n1;                       // W_n^(n1 q), q < n2
    const double* lane_roots = hi + 2 * n2;               // W_n^(k' c), [c][k']
    double* shift = g[1] + align8(2 * plan.work_points);  // W_n^(k c), c < n2
    for (std::size_t k = 0; k < n1; k += lanes) {
        // k c = q n1 + t, stepped c by c.
        for (std::size_t c = 0, q = 0, t = 0; c < n2; ++c) {
            using N1 = typename OneComplex<S>::type;
            N1::store(shift + 2 * c, N1::cmul(N1::load(lo + 2 * t), N1::load(hi + 2 * q)));
            t += k;
            if (t >= n1) {
                t -= n1;
                ++q;
            }
        }
        const Stage& st0 = plan.stage[split];
        with_radix(st0.radix, [&](auto r) {
            first_row_pass<S, decltype(r)::value>(out, n, n1, k, lanes, shift, lane_roots,
                                                  tw + st0.roots, g[0]);
        });
        for (std::size_t i = split + 1; i < count; ++i) {
            const Stage& st = plan.stage[i];
            const std::size_t from = (i - split - 1) % 2;
            double* to = i + 1 == count ? out + 2 * k : nullptr;
            with_radix(st.radix, [&](auto r) {
                run_row_pass<S, decltype(r)::value>(st, tw, g[from], g[1 - from], lanes, row_points,
                                                    to, n1);
            });
        }
    }
    S::store_fence();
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
