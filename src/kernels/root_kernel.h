// Kernels::unit_roots written once against a vector layer S (vector_sse2.h),
// S::doubles lanes at a time. Everything here has internal linkage.
//
// A root is e^(-2 pi i k / n). With 4k = q n + r (exact, in integers held in
// doubles) the angle is q quarter turns plus 2r/n eighths, so sin and cos are
// only ever needed on [0, pi/4]: of t pi/4 with t = 2r/n, or t = 2(n - r)/n in
// the second half of the quadrant, and the symmetries of the circle give the
// rest. The two polynomials in t are near-minimax (Chebyshev fits computed at
// 50 digits and checked against long double).
//
// Directly computed roots cost some ten operations each, so only the
// first `row` roots and one root per row are computed that way; the rest are
// products w[a row + b] = w[a row] w[b], of two accurate roots. row depends on
// n alone, so a given (n, k) always takes the same path and gives the same bits.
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

    // s = sin(t pi/4) and c = cos(t pi/4) for 0 <= t <= 1.
    static void sincos_octant(V t, V& s, V& c) {
        const V one = S::set1(1.0);
        const V u = S::mul(t, t);
        // sin(t pi/4) = t (s0 + u G(u)), with s0 = pi/4 split in two parts,
        // and cos(t pi/4) = 1 + u H(u). G and H by Estrin's scheme, whose
        // dependency chain is three deep rather than seven.
        const V u2 = S::mul(u, u), u4 = S::mul(u2, u2);
        const V g01 = S::mul_add(S::set1(0.00249039457019272), u, S::set1(-0.08074551218828079));
        const V g23 = S::mul_add(S::set1(3.13361688984973e-07), u, S::set1(-3.657620418216844e-05));
        const V g45 =
            S::mul_add(S::set1(6.948231646638335e-12), u, S::set1(-1.7572475224244174e-09));
        const V g46 = S::mul_add(S::set1(-2.024887813485973e-14), u2, g45);
        const V g = S::mul_add(g46, u4, S::mul_add(g23, u2, g01));
        s = S::mul_add(t, S::set1(0.7853981633974483),
                       S::mul(t, S::mul_add(g, u, S::set1(3.061616997868383e-17))));
        const V h01 = S::mul_add(S::set1(0.015854344243815488), u, S::set1(-0.30842513753404244));
        const V h23 =
            S::mul_add(S::set1(3.590860447448612e-06), u, S::set1(-0.0003259918869271996));
        const V h45 =
            S::mul_add(S::set1(1.1500679700940496e-10), u, S::set1(-2.4611366238309744e-08));
        const V h46 = S::mul_add(S::set1(-3.863156948832656e-13), u2, h45);
        const V h = S::mul_add(h46, u4, S::mul_add(h23, u2, h01));
        c = S::mul_add(u, h, one);
    }

    // The roots for the indices k (each 0 <= k < n), lane by lane; inv is 1/n.
    static void direct(V k, V n, V inv, V& re, V& im) {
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
        // A product with 1/n, not a division, which would take as long as
        // the whole polynomial: exact for powers of two, within an ulp else.
        const V t = S::mul(S::select(back, S::sub(S::add(n, n), r2), r2), inv);
        V s, c;
        sincos_octant(t, s, c);

        // Quadrants 0..3 turn (c, s) into (c, -s), (-s, -c), (-c, s), (s, c);
        // measuring back swaps c and s first.
        const V q_odd = S::or_(S::eq(q, one), S::eq(q, S::set1(3.0)));
        const V swap = S::xor_(back, q_odd);
        const V x = S::select(swap, s, c), y = S::select(swap, c, s);
        const V sign = S::set1(-0.0);
        const V neg_re = S::lt(S::andnot(sign, S::sub(q, S::set1(1.5))), one);  // q is 1 or 2
        const V neg_im = S::lt(q, two);
        re = S::xor_(x, S::and_(neg_re, sign));
        im = S::xor_(y, S::and_(neg_im, sign));
    }

    // The same for indices with 8k < n, in the first octant, where the
    // reduction above leaves t = 8k/n: the same operations, so the same bits.
    static void first_octant(V k, V inv, V& re, V& im) {
        V s, c;
        const V r = S::mul(k, S::set1(4.0));
        sincos_octant(S::mul(S::add(r, r), inv), s, c);
        re = c;
        im = S::xor_(s, S::set1(-0.0));
    }

    // w[j] = root of lane j of k for j < count <= W.
    template <bool octant0>
    static void direct_block(V k, std::size_t count, V n, V inv, Complex* w) {
        V re, im;
        if (octant0)
            first_octant(k, inv, re, im);
        else
            direct(k, n, inv, re, im);
        if (count == W) {
            S::interleave(&w[0].re, re, im);
        } else {
            Complex tmp[W];
            S::interleave(&tmp[0].re, re, im);
            std::memcpy(w, tmp, count * sizeof(Complex));
        }
    }

    // out[b] = c * in[b] for b < count.
    static void scale_row(const Complex* in, std::size_t count, Complex c, Complex* out) {
        constexpr std::size_t per = W / 2;  // complex numbers per vector
        std::size_t b = 0;
        for (; b + 2 * per <= count; b += 2 * per) {
            const V x0 = S::load(&in[b].re), x1 = S::load(&in[b + per].re);
            S::store(&out[b].re, S::cmul_by(x0, c.re, c.im));
            S::store(&out[b + per].re, S::cmul_by(x1, c.re, c.im));
        }
        for (; b + per <= count; b += per)
            S::store(&out[b].re, S::cmul_by(S::load(&in[b].re), c.re, c.im));
        if (b < count) {
            Complex tmp[per] = {};
            std::memcpy(tmp, in + b, (count - b) * sizeof(Complex));
            S::store(&tmp[0].re, S::cmul_by(S::load(&tmp[0].re), c.re, c.im));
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
        for (; k + per <= m; k += per) S::store(&w[k].re, S::mul_neg_i(S::load(&w[k - q].re)));
        for (; k < m; ++k) w[k] = {w[k - q].im, -w[k - q].re};
    }

    static void unit_roots(std::size_t n, std::size_t count, Complex* w) {
        if (count == 0) return;
        const std::size_t wanted = count < n ? count : n;  // distinct roots
        const bool folds = n % 8 == 0;
        const std::size_t span = folds ? n / 8 + 1 : n;  // roots computed, not unfolded
        const std::size_t m = wanted < span ? wanted : span;
        // The first row lies in the first octant for all but the smallest n,
        // and its roots cost half as much there as the heads of rows do, so
        // rows of about sqrt(span) roots balance the two when half the roots
        // or all of them are wanted.
        std::uint64_t row64 = 8;
        while (row64 * row64 < span) row64 *= 2;
        const auto row = static_cast<std::size_t>(row64);
        const V nv = S::set1(static_cast<double>(n));
        const V inv = S::div(S::set1(1.0), nv);
        // Indices advance as doubles (exact below 2^53): converting an integer
        // in the loop would tie each block to the registers of the last one.
        const V step = S::set1(static_cast<double>(W));
        const std::size_t first = m < row ? m : row;
        const std::size_t rows = m / row + (m % row != 0);
        const V row_step = S::mul(step, S::set1(static_cast<double>(row)));
        // Each block of heads is computed a step before its rows need it, the
        // first before the first row: nothing else depends on their long
        // chains of operations, which then overlap the work in between.
        Complex heads[2][W];
        // Heads a row .. (a + c - 1) row, c <= W, in the cheaper form where all
        // lie in the first octant; both forms give the same bits there.
        const auto head_block = [&](V head, std::size_t a, std::size_t c, Complex* out) {
            if (8 * static_cast<std::uint64_t>(a + c - 1) * row < n)
                direct_block<true>(head, c, nv, inv, out);
            else
                direct_block<false>(head, c, nv, inv, out);
        };
        V head = S::mul(S::iota(1.0), S::set1(static_cast<double>(row)));
        if (rows > 1) head_block(head, 1, rows - 1 < W ? rows - 1 : W, heads[0]);
        V k = S::iota(0.0);
        if (8 * static_cast<std::uint64_t>(first) <= n) {
            for (std::size_t j = 0; j < first; j += W, k = S::add(k, step))
                direct_block<true>(k, first - j < W ? first - j : W, nv, inv, w + j);
        } else {
            for (std::size_t j = 0; j < first; j += W, k = S::add(k, step))
                direct_block<false>(k, first - j < W ? first - j : W, nv, inv, w + j);
        }
        for (std::size_t a = 1, block = 0; a < rows; a += W, ++block) {
            const std::size_t next = a + W;
            if (next < rows) {
                head = S::add(head, row_step);
                head_block(head, next, rows - next < W ? rows - next : W, heads[(block + 1) % 2]);
            }
            const std::size_t c = rows - a < W ? rows - a : W;
            for (std::size_t j = 0; j < c; ++j) {
                const std::size_t start = (a + j) * row;
                scale_row(w, m - start < row ? m - start : row, heads[block % 2][j], w + start);
            }
        }
        if (m < wanted) unfold(n, m, wanted, w);
        // Past n the roots repeat.
        for (std::size_t j = wanted; j < count; j += wanted)
            std::memcpy(w + j, w, (count - j < wanted ? count - j : wanted) * sizeof(Complex));
    }
};

}  // namespace
}  // namespace tarvex

#endif
