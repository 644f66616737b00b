// The real transform of an odd length, level by level. Level i transforms
// the sequence x[first_i + stride_i j] of length n_i = r_i n_(i+1); its last
// decimated sequence is level i+1's. The deepest level, of length 1, is one
// sample; each level above combines its pairs with the half spectrum of the
// level below, so the levels run deepest first, in a loop, not a recursion:
// a plan is over a kilobyte, and callers may run on small stacks.
//
// The bins, (n+1)/2 values, where level i's pairs and after them level
// i+1's bins fill the last (n_i + 1)/2 values (the combining step turns the
// two into level i's bins in place). The last value of every level is the
// same, bin (n-1)/2, which lies apart, so that the rest fit n - 1 doubles.
// The working memory, for the level at work: the second buffer of its
// transforms (m values, later the combining step's roots) and its twiddles.
#include "odd_real.h"

#include <algorithm>
#include <cstring>

#include "align.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "root_table.h"

namespace tarvex {

int odd_real_levels(std::size_t n, std::uint32_t* radix) {
    int count = 0;
    // Constant divisors, which need no division.
    const auto take = [&](std::uint32_t p) {
        for (; n % p == 0; n /= p) radix[count++] = p;
    };
    take(3);
    take(5);
    take(7);
    take(11);
    take(13);
    take(17);
    take(19);
    take(23);
    take(29);
    take(31);
    return count;
}

namespace {

// Doubles of a level's second buffer, for transforms of length m.
std::uint64_t buffer_doubles(std::size_t m) { return align8(2 * static_cast<std::uint64_t>(m)); }

// Whether a level's pairs, transforms of the plan's one pass, run as one
// first pass over all of them (transform_together).
bool together(const MixedPlan& plan, std::size_t pairs) {
    return pairs > 1 && plan.count == 1 && plan.split == 0;
}

}  // namespace

std::size_t odd_real_doubles(const Kernels& k, std::size_t n, MixedPlan& plan) {
    std::uint32_t radix[kMaxStages];
    const int levels = odd_real_levels(n, radix);
    std::uint64_t level = 0;
    std::size_t m = n;
    for (int i = 0; i < levels; ++i) {
        m /= radix[i];
        mixed_plan(k, m, plan);
        level = std::max(level, buffer_doubles(m) + plan.tw_doubles);
        // The combining step's roots and anchors (combine_roots).
        if (radix[i] > 7 && m > 1)
            level = std::max(level, buffer_doubles((m + 1) / 2 * combine_anchor_count(radix[i])));
        const std::size_t pairs = (radix[i] - 1) / 2;
        if (together(plan, pairs)) level = std::max(level, buffer_doubles(m * pairs));
    }
    return checked_size(level);
}

namespace {

// transform_pairs for a level whose transforms are one pass each (plan,
// together): the pairs' values interleaved in buffer, value j of pair p at
// j pairs + p, so that one first pass of radix m over m pairs points does
// every pair's butterfly, pairs side by side in the vectors (a pass of one
// butterfly would run one complex value a vector), and leaves pair p's
// transform at z + 2 m p. Its one table, the radix's own roots, is a copy of
// the constants of radix_roots. buffer holds 2 m pairs doubles.
void transform_together(const Kernels& k, const double* x, std::size_t stride, std::size_t r,
                        std::size_t m, double* z, double* buffer, MixedPlan& plan) {
    const std::size_t pairs = (r - 1) / 2, step = r * stride;
    const std::uint32_t radix = plan.stage[0].radix;
    mixed_plan_of(m * pairs, &radix, 1, plan);
    // A first pass's table is its roots alone, from 0 (mixed_plan_of).
    alignas(64) double tw[2 * kMaxRadix];
    if (plan.tw_doubles != 0) std::memcpy(tw, radix_roots(radix), 2 * radix * sizeof(double));
    for (std::size_t j = 0; j < m; ++j) {
        double* in = buffer + 2 * pairs * j;
        const double* s = x + step * j;
        for (std::size_t p = 0; p < pairs; ++p) {
            in[2 * p] = s[2 * p * stride];
            in[2 * p + 1] = s[(2 * p + 1) * stride];
        }
    }
    k.run_mixed(plan, tw, buffer, z, z);
}

// The pairs of the level whose decimated sequences are s_q[j] = x[q stride +
// r stride j], j < m: z_p = s_2p + i s_2p+1 transformed, at z + 2 m p.
void transform_pairs(const Kernels& k, const double* x, std::size_t stride, std::size_t r,
                     std::size_t m, double* z, double* buffer, MixedPlan& plan) {
    const std::size_t pairs = (r - 1) / 2, step = r * stride;
    if (m == 1) {  // one-point transforms are the values themselves
        for (std::size_t p = 0; p < pairs; ++p) {
            z[2 * p] = x[2 * p * stride];
            z[2 * p + 1] = x[(2 * p + 1) * stride];
        }
        return;
    }
    mixed_plan(k, m, plan);
    if (together(plan, pairs)) return transform_together(k, x, stride, r, m, z, buffer, plan);
    double* tw = buffer + buffer_doubles(m);
    mixed_twiddles(k, plan, tw);
    // The passes alternate between the pair's own place and the buffer;
    // starting from the one that makes the last pass end in its own place
    // saves a copy. A blocked plan (MixedPlan::split) writes the one that
    // does not hold its input.
    const bool own_first = plan.split == 0 && plan.count % 2 == 0;
    for (std::size_t p = 0; p < pairs; ++p) {
        double* zp = z + 2 * m * p;
        double* in = own_first ? zp : buffer;
        const double* s = x + 2 * p * stride;
        if (stride == 1) {  // each value two adjacent samples: one 16-byte move
            for (std::size_t j = 0; j < m; ++j) std::memcpy(in + 2 * j, s + step * j, 16);
        } else {
            for (std::size_t j = 0; j < m; ++j) {
                in[2 * j] = s[step * j];
                in[2 * j + 1] = s[step * j + stride];
            }
        }
        const double* out = k.run_mixed(plan, tw, in, zp, buffer);
        if (out != zp) std::memcpy(zp, out, 2 * m * sizeof(double));
    }
}

// w[t] = W_n^t, n = r m, for t < h = (m + 1) / 2, each correctly rounded:
// copied from the constant circle of 2n roots, W_2n^(2t), where there is
// one, else computed (a short level's would cost more to compute than its
// combining step). For r above 7, after them the tables of the other
// anchors q (combine_anchor_step), W_n^(q t) for t < h at w + 2 h index,
// each one product of two correctly rounded roots: with q t = b m + c,
// W_r^b W_n^c, or W_r^(b + 1) conj W_n^(m - c) for c >= h.
void combine_roots(const Kernels& k, std::size_t r, std::size_t m, double* w) {
    const std::size_t h = (m + 1) / 2;
    const double* circle = fixed_roots(2 * r * m);
    if (circle == nullptr) {
        k.unit_roots(r * m, h, reinterpret_cast<Complex*>(w));
    } else {
        for (std::size_t t = 0; t < h; ++t) {
            w[2 * t] = circle[4 * t];
            w[2 * t + 1] = circle[4 * t + 1];
        }
    }
    if (r <= 7) return;
    // cos and sin of 2 pi e / r; q t < r m / 2, so e = b + 1 stays below r.
    const double* turns = radix_roots(r);
    const std::size_t step = combine_anchor_step(r);
    // The anchors in their order (combine_anchor_index): 2 .. step, then
    // the multiples of step from 2 step.
    double* to = w + 2 * h;
    for (std::size_t q = 2; q < r; q += q < step ? 1 : step, to += 2 * h) {
        // q < m (r is n's least prime factor): q t wraps past m at most once
        // a step. Selects, not branches: which way each goes is data.
        for (std::size_t t = 0, c = 0, b = 0; t < h; ++t) {
            const std::size_t high = c >= h ? 1 : 0;
            const std::size_t from = high != 0 ? m - c : c;
            const double sign = high != 0 ? -1.0 : 1.0;
            const double re = w[2 * from], im = sign * w[2 * from + 1];
            const double cs = turns[2 * (b + high)], sn = turns[2 * (b + high) + 1];
            // W_r^e = cos - i sin.
            to[2 * t] = cs * re + sn * im;
            to[2 * t + 1] = cs * im - sn * re;
            c += q;
            b = c >= m ? b + 1 : b;
            c = c >= m ? c - m : c;
        }
    }
}

}  // namespace

void odd_real_run(const Kernels& k, const double* x, std::size_t n, double* bins, Complex& top,
                  double* work, MixedPlan& plan) {
    std::uint32_t radix[kMaxStages];
    const int levels = odd_real_levels(n, radix);
    // Down to the deepest level: where its sample lies, and its bins.
    std::size_t first = 0, stride = 1, base = 0, len = n;
    for (int i = 0; i < levels; ++i) {
        const std::size_t r = radix[i];
        len /= r;
        first += stride * (r - 1);
        base += (r - 1) / 2 * len;
        stride *= r;
    }
    double* buffer = work;
    double* last = reinterpret_cast<double*>(&top);
    top = {x[first], 0.0};
    for (int i = levels - 1; i >= 0; --i) {
        const std::size_t r = radix[i], m = len;
        len *= r;
        stride /= r;
        first -= stride * (r - 1);
        base -= (r - 1) / 2 * m;
        double* z = bins + 2 * base;
        transform_pairs(k, x + first, stride, r, m, z, buffer, plan);
        // The combining step's roots and anchors in the buffer (column 0
        // needs none).
        if (m > 1) combine_roots(k, r, m, buffer);
        // cos and sin of 2 pi t / r for the generic butterflies (r above 7),
        // constants (radix_roots); the butterflies up to 7 hold their own.
        k.odd_real_combine(static_cast<std::uint32_t>(r), m, buffer, radix_roots(r), z, last);
    }
}

}  // namespace tarvex
