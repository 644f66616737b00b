// Kernels::unit_roots written once against a vector layer S (vector_sse2.h),
// S::doubles lanes at a time. Everything here has internal linkage.
//
// A root is e^(-2 pi i k / n). With 4k = q n + r (exact, in integers held in
// doubles) the angle is q quarter turns plus 2r/n eighths, so sin and cos are
// only ever needed on [0, pi/4]: of t pi/4 with t = 2r/n, or t = 2(n - r)/n in
// the second half of the quadrant, and the symmetries of the circle give the
// rest. t, the angle and the series are carried in two parts each, so that a
// root computed directly is good to about 2^-60 before its one rounding.
//
// Twiddle errors are multiplicative errors on the data, and in Rader's and
// Bluestein's correlations a sum of many of them meets the input's mean, so
// the roots are correctly rounded but for rare near-ties (within 0.5 ulp and a
// few hundredths), the rounding a table computed in higher precision has.
//
// Directly computed roots cost some sixty operations each, so only the first
// `row` roots and one root per row are computed that way; the rest are
// w[a row + b] = h + h beta[b], with h = w[a row] in two parts and
// beta[b] = w[b] - 1, also in two parts (the first row lies within an eighth
// of a turn, where w[b] - 1 is exact): the product h beta is small, so its
// rounding is far below the one rounding of the sum. row depends on n alone,
// so a given (n, k) always takes the same path and gives the same bits.
// When 8 divides n, only the first octant, k <= n/8, is computed so; the rest
// of the circle follows from it exactly, by reflection and quarter turns.
#ifndef TARVEX_KERNELS_ROOT_KERNEL_H
#define TARVEX_KERNELS_ROOT_KERNEL_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "complex.h"

namespace tarvex {
namespace {

template <class S>
struct RootKernel {
    using V = typename S::V;
    static constexpr std::size_t W = S::doubles;

    // A value as the unevaluated sum hi + lo.
    struct Pair {
        V hi, lo;
    };

    // a + b for |a| >= |b| as hi + lo, exactly.
    static Pair quick_sum(V a, V b) {
        const V hi = S::add(a, b);
        return {hi, S::sub(b, S::sub(hi, a))};
    }

    // num / n in two parts, for integers num and n (in doubles) and inv = 1/n:
    // num - hi n is exact, and small enough that a product with inv will do.
    static Pair ratio(V num, V n, V inv) {
        const V hi = S::mul(num, inv);
        const V p = S::mul(hi, n);
        const V rest = S::sub(S::sub(num, p), S::product_error(hi, n, p));
        return {hi, S::mul(rest, inv)};
    }

    // s = sin(t pi/4) and c = cos(t pi/4), in two parts, for 0 <= t <= 1 in
    // two parts. With x = t pi/4 and u = x^2 (each in two parts),
    //   sin x = x - x u/6 + x u^2 R(u),   cos x = 1 - u/2 + u^2 Q(u),
    // R and Q the Taylor series to x^17 and x^18 (the next terms are below
    // 2^-63 and 2^-68). The leading terms are exact or in two parts; the series, at
    // most 0.016, need only be good to a few ulp of themselves.
    static void sincos_octant(Pair t, Pair& s, Pair& c) {
        const V one = S::set1(1.0);
        const V p0 = S::set1(0.7853981633974483), p1 = S::set1(3.061616997868383e-17);
        const V xh = S::mul(t.hi, p0);
        const V xl = S::add(S::product_error(t.hi, p0, xh), S::mul_add(t.hi, p1, S::mul(t.lo, p0)));
        const V uh = S::mul(xh, xh);
        const V ul = S::mul_add(S::add(xh, xh), xl, S::product_error(xh, xh, uh));
        const V u2 = S::mul(uh, uh);

        // x u / 6 in two parts.
        const V sixth = S::set1(0.16666666666666666), sixth_lo = S::set1(9.25185853854297e-18);
        const V x3 = S::mul(xh, uh);
        const V x3l = S::mul_add(xh, ul, S::mul_add(xl, uh, S::product_error(xh, uh, x3)));
        const V d = S::mul(x3, sixth);
        const V dl =
            S::mul_add(x3l, sixth, S::mul_add(x3, sixth_lo, S::product_error(x3, sixth, d)));
        // R by Estrin's scheme, whose chain is four deep rather than seven.
        const V u4 = S::mul(u2, u2);
        const V r01 =
            S::mul_add(S::set1(-0.0001984126984126984), uh, S::set1(0.008333333333333333));
        const V r23 =
            S::mul_add(S::set1(-2.505210838544172e-08), uh, S::set1(2.7557319223985893e-06));
        const V r45 =
            S::mul_add(S::set1(-7.647163731819816e-13), uh, S::set1(1.6059043836821613e-10));
        const V r46 = S::mul_add(S::set1(2.8114572543455206e-15), u2, r45);
        const V r = S::mul_add(r46, u4, S::mul_add(r23, u2, r01));
        const Pair sh = quick_sum(xh, S::sub(S::zero(), d));
        const V slo = S::add(S::add(sh.lo, S::sub(xl, dl)), S::mul(S::mul(x3, uh), r));
        s = quick_sum(sh.hi, slo);

        // u/2 is exact.
        const V q01 = S::mul_add(S::set1(-0.001388888888888889), uh, S::set1(0.041666666666666664));
        const V q23 =
            S::mul_add(S::set1(-2.755731922398589e-07), uh, S::set1(2.48015873015873e-05));
        const V q45 =
            S::mul_add(S::set1(-1.1470745597729725e-11), uh, S::set1(2.08767569878681e-09));
        const V q67 =
            S::mul_add(S::set1(-1.5619206968586225e-16), uh, S::set1(4.779477332387385e-14));
        const V q = S::mul_add(S::mul_add(q67, u2, q45), u4, S::mul_add(q23, u2, q01));
        const V half = S::set1(0.5);
        const Pair ch = quick_sum(one, S::sub(S::zero(), S::mul(uh, half)));
        const V u2l = S::mul_add(S::add(uh, uh), ul, S::product_error(uh, uh, u2));
        const V clo = S::add(S::sub(ch.lo, S::mul(ul, half)),
                             S::mul_add(u2, q, S::mul(u2l, S::set1(0.041666666666666664))));
        c = quick_sum(ch.hi, clo);
    }

    // The roots for the indices k (each 0 <= k < n), lane by lane, in two
    // parts; inv is 1/n.
    static void direct(V k, V n, V inv, Pair& re, Pair& im) {
        const V one = S::set1(1.0), two = S::set1(2.0);
        // 4k = q n + r: quadrant q, and r/n of the way through it. The
        // division is exact at multiples of n and otherwise rounds at most
        // up to the next integer, so only a quotient one too big needs mending.
        const V m4 = S::mul(k, S::set1(4.0));
        V q = S::trunc_small(S::div(m4, n));
        V r = S::sub(m4, S::mul(q, n));
        const V over = S::lt(r, S::zero());
        r = S::add(r, S::and_(over, n));
        q = S::sub(q, S::and_(over, one));

        // The angle is (q + 2r/n) pi/4 past q quarter turns, so the second
        // half of a quadrant is measured back from its end: t = 2(n - r)/n.
        const V r2 = S::add(r, r);
        const V back = S::le(n, r2);
        Pair s, c;
        sincos_octant(ratio(S::select(back, S::sub(S::add(n, n), r2), r2), n, inv), s, c);

        // Quadrants 0..3 turn (c, s) into (c, -s), (-s, -c), (-c, s), (s, c);
        // measuring back swaps c and s first.
        const V q_odd = S::or_(S::eq(q, one), S::eq(q, S::set1(3.0)));
        const V swap = S::xor_(back, q_odd);
        const V sign = S::set1(-0.0);
        const V neg_re = S::and_(S::lt(S::andnot(sign, S::sub(q, S::set1(1.5))), one), sign);
        const V neg_im = S::and_(S::lt(q, two), sign);  // q is 1 or 2 for neg_re
        re = {S::xor_(S::select(swap, s.hi, c.hi), neg_re),
              S::xor_(S::select(swap, s.lo, c.lo), neg_re)};
        im = {S::xor_(S::select(swap, c.hi, s.hi), neg_im),
              S::xor_(S::select(swap, c.lo, s.lo), neg_im)};
    }

    // The same for indices with 8k < n, in the first octant, where the
    // reduction above leaves t = 8k/n: the same operations, so the same bits.
    static void first_octant(V k, V n, V inv, Pair& re, Pair& im) {
        Pair s, c;
        const V r = S::mul(k, S::set1(4.0));
        sincos_octant(ratio(S::add(r, r), n, inv), s, c);
        const V sign = S::set1(-0.0);
        re = c;
        im = {S::xor_(s.hi, sign), S::xor_(s.lo, sign)};
    }

    // The roots of the lanes of k for j < count <= W: hi[j] and lo[j] their
    // two parts. octant0: all lie in the first octant.
    template <bool octant0>
    static void direct_block(V k, std::size_t count, V n, V inv, Complex* hi, Complex* lo) {
        Pair re, im;
        if (octant0)
            first_octant(k, n, inv, re, im);
        else
            direct(k, n, inv, re, im);
        Complex th[W], tl[W];
        S::interleave(&th[0].re, re.hi, im.hi);
        S::interleave(&tl[0].re, re.lo, im.lo);
        std::memcpy(hi, th, count * sizeof(Complex));
        if (lo != nullptr) std::memcpy(lo, tl, count * sizeof(Complex));
    }

    // The same, rounded, into w[0 .. count - 1].
    template <bool octant0>
    static void direct_rounded(V k, std::size_t count, V n, V inv, Complex* w) {
        Pair re, im;
        if (octant0)
            first_octant(k, n, inv, re, im);
        else
            direct(k, n, inv, re, im);
        if (count == W) {
            S::interleave(&w[0].re, re.hi, im.hi);
        } else {
            Complex tmp[W];
            S::interleave(&tmp[0].re, re.hi, im.hi);
            std::memcpy(w, tmp, count * sizeof(Complex));
        }
    }

    // beta[b] = w[b] - 1 for the first-octant roots of the lanes of k, b < count:
    // the real part's hi - 1 is exact there, hi >= cos(pi/4), so the sum
    // with lo rounds once, far below an ulp of 1.
    static void direct_beta(V k, std::size_t count, V n, V inv, Complex* beta) {
        Pair re, im;
        first_octant(k, n, inv, re, im);
        Complex tmp[W];
        S::interleave(&tmp[0].re, S::add(S::sub(re.hi, S::set1(1.0)), re.lo), im.hi);
        std::memcpy(beta, tmp, count * sizeof(Complex));
    }

    // out[b] = h + (h_lo + h beta[b]) for b < count, h = hi + lo: the small
    // product and the low part first, then one rounding.
    static void scale_row(const Complex* beta, std::size_t count, Complex hi, Complex lo,
                          Complex* out) {
        constexpr std::size_t per = W / 2;  // complex numbers per vector
        Complex hv[per], lv[per];
        for (std::size_t j = 0; j < per; ++j) {
            hv[j] = hi;
            lv[j] = lo;
        }
        const V h = S::load(&hv[0].re), l = S::load(&lv[0].re);
        const auto one = [&](const double* in) {
            return S::add(h, S::add(l, S::cmul_by(S::load(in), hi.re, hi.im)));
        };
        std::size_t b = 0;
        for (; b + 2 * per <= count; b += 2 * per) {
            const V y0 = one(&beta[b].re), y1 = one(&beta[b + per].re);
            S::store(&out[b].re, y0);
            S::store(&out[b + per].re, y1);
        }
        for (; b + per <= count; b += per) S::store(&out[b].re, one(&beta[b].re));
        if (b < count) {
            Complex tmp[per] = {};
            std::memcpy(tmp, beta + b, (count - b) * sizeof(Complex));
            S::store(&tmp[0].re, one(&tmp[0].re));
            std::memcpy(out + b, tmp, (count - b) * sizeof(Complex));
        }
    }

    // w[k] for from <= k < m, 8 | n, from w[0 .. n/8] (from is n/8 + 1): the
    // second octant reflects the first, W^(n/4 - k) = -i conj(W^k), and each
    // quarter turn multiplies by -i, W^(k + n/4) = -i W^k; both only move and
    // negate parts, so they are exact.
    static void unfold(std::size_t n, std::size_t from, std::size_t m, Complex* w) {
        constexpr std::size_t per = W / 2;  // complex numbers per vector
        const std::size_t q = n / 4;
        const V sign = S::set1(-0.0);
        std::size_t k = from;
        const std::size_t reflected = m < q + 1 ? m : q + 1;
        // Reversing a vector's doubles reverses its complex numbers and swaps
        // their parts.
        for (; k + per <= reflected; k += per)
            S::store(&w[k].re,
                     S::xor_(S::reverse_doubles(S::load(&w[q - k - (per - 1)].re)), sign));
        for (; k < reflected; ++k) w[k] = {-w[q - k].im, -w[q - k].re};
        // A vector reads per roots from q back: all made already only if per <= q.
        for (; per <= q && k + per <= m; k += per)
            S::store(&w[k].re, S::mul_neg_i(S::load(&w[k - q].re)));
        for (; k < m; ++k) w[k] = {w[k - q].im, -w[k - q].re};
    }

    // Kernels::strided_roots: every root direct, W indices at a time.
    static void strided_roots(std::size_t n, std::size_t start, std::size_t stride,
                              std::size_t count, Complex* w) {
        const V nv = S::set1(static_cast<double>(n));
        const V inv = S::div(S::set1(1.0), nv);
        const std::size_t step = stride % n;
        std::size_t t = start % n;
        alignas(64) double index[W];
        for (std::size_t j = 0; j < count; j += W) {
            for (std::size_t e = 0; e < W; ++e) {
                index[e] = static_cast<double>(t);
                t = t >= n - step ? t - (n - step) : t + step;  // t + step could overflow
            }
            direct_rounded<false>(S::load(index), count - j < W ? count - j : W, nv, inv, w + j);
        }
    }

    static void unit_roots(std::size_t n, std::size_t count, Complex* w) {
        if (count == 0) return;
        const std::size_t wanted = count < n ? count : n;  // distinct roots
        const bool folds = n % 8 == 0;
        const std::size_t span = folds ? n / 8 + 1 : n;  // roots computed, not unfolded
        const std::size_t m = wanted < span ? wanted : span;
        // Rows of about sqrt(span) roots balance the direct roots of the first
        // row against the heads of the rows. The first row must lie within
        // an eighth of a turn; below 64 roots all are computed directly.
        std::uint64_t row64 = 8;
        while (row64 * row64 < span) row64 *= 2;
        const auto row = static_cast<std::size_t>(row64);
        const V nv = S::set1(static_cast<double>(n));
        const V inv = S::div(S::set1(1.0), nv);
        // Indices advance as doubles (exact below 2^53): converting an integer
        // in the loop would tie each block to the registers of the last one.
        const V step = S::set1(static_cast<double>(W));
        V k = S::iota(0.0);
        if (8 * row64 > n) {
            if (8 * static_cast<std::uint64_t>(m) <= n) {
                for (std::size_t j = 0; j < m; j += W, k = S::add(k, step))
                    direct_rounded<true>(k, m - j < W ? m - j : W, nv, inv, w + j);
            } else {
                for (std::size_t j = 0; j < m; j += W, k = S::add(k, step))
                    direct_rounded<false>(k, m - j < W ? m - j : W, nv, inv, w + j);
            }
        } else {
            rows_of_roots(n, m, row, nv, inv, w);
        }
        if (m < wanted) unfold(n, m, wanted, w);
        // Past n the roots repeat.
        for (std::size_t j = wanted; j < count; j += wanted)
            std::memcpy(w + j, w, (count - j < wanted ? count - j : wanted) * sizeof(Complex));
    }

    // w[0 .. m - 1] by rows of row roots, 8 row <= n.
    static void rows_of_roots(std::size_t n, std::size_t m, std::size_t row, V nv, V inv,
                              Complex* w) {
        const V step = S::set1(static_cast<double>(W));
        const std::size_t first = m < row ? m : row;
        const std::size_t rows = m / row + (m % row != 0);
        const V row_step = S::mul(step, S::set1(static_cast<double>(row)));
        // Each block of heads is computed a step before its rows need it, the
        // first before the first row: nothing else depends on their long
        // chains of operations, which then overlap the work in between.
        Complex heads[2][W], heads_lo[2][W];
        // Heads a row .. (a + c - 1) row, c <= W, in the cheaper form where all
        // lie in the first octant; both forms give the same bits there.
        const auto head_block = [&](V head, std::size_t a, std::size_t c, int slot) {
            if (8 * static_cast<std::uint64_t>(a + c - 1) * row < n)
                direct_block<true>(head, c, nv, inv, heads[slot], heads_lo[slot]);
            else
                direct_block<false>(head, c, nv, inv, heads[slot], heads_lo[slot]);
        };
        V head = S::mul(S::iota(1.0), S::set1(static_cast<double>(row)));
        if (rows > 1) head_block(head, 1, rows - 1 < W ? rows - 1 : W, 0);
        // The first row holds beta = w - 1 until the rows are made from it.
        V k = S::iota(0.0);
        for (std::size_t j = 0; j < first; j += W, k = S::add(k, step))
            direct_beta(k, first - j < W ? first - j : W, nv, inv, w + j);
        for (std::size_t a = 1, block = 0; a < rows; a += W, ++block) {
            const std::size_t next = a + W;
            if (next < rows) {
                head = S::add(head, row_step);
                head_block(head, next, rows - next < W ? rows - next : W,
                           static_cast<int>((block + 1) % 2));
            }
            const std::size_t c = rows - a < W ? rows - a : W;
            for (std::size_t j = 0; j < c; ++j) {
                const std::size_t start = (a + j) * row;
                scale_row(w, m - start < row ? m - start : row, heads[block % 2][j],
                          heads_lo[block % 2][j], w + start);
            }
        }
        for (std::size_t b = 0; b < first; ++b) w[b].re += 1.0;
    }
};

}  // namespace
}  // namespace tarvex

#endif
