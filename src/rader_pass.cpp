// The first pass of radix p as Rader's convolutions. With n = m p, the first
// Stockham pass takes, for each column j < m, the p-point DFT of
// z[c] = x[j + m c] to y[p j + k], and needs no twiddles; the passes of m
// follow it. With g a generator mod p and L = p - 1, every c and k other
// than 0 is a power of g, and
//   Z[g^a] = z[0] + sum_b z[g^-b] w[a - b],   w[d] = W_p^(g^d),
// a cyclic convolution of length L, computed as the inverse transform of
// the product of the transforms, conj(F(conj(U F(w)))) / M. F(w) is made once
// and serves every column. Where L has no passes, or dear ones, the
// convolution is done at a smooth length M >= 2L - 1, u padded with zeros
// and w wrapped round, so that no index wraps onto another.
#include "rader_pass.h"

#include <cstring>

#include "align.h"
#include "bluestein.h"
#include "cost_model.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "number_theory.h"
#include "rader.h"

namespace tarvex {

namespace {

// Offsets, in doubles, of the parts of the first pass's tables: the
// convolutions' twiddles; the powers of g; F(w); one column's two buffers.
struct Tables {
    std::size_t fft_tw, perm, wf, u0, u1, total;
};

Tables tables_layout(const RaderPass& plan) {
    Tables lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t conv = plan.conv;
    const std::size_t h = (plan.p - 1) / 2;
    std::uint64_t at = 0;
    const auto take = [&](std::uint64_t doubles) {
        const std::uint64_t from = at;
        at = align8(at + doubles);
        return from;
    };
    const std::uint64_t fft_tw = take(plan.fft.tw_doubles);
    const std::uint64_t perm =
        take(static_cast<std::uint64_t>(kPowerChains * power_run(h) + 1) / 2);
    const std::uint64_t wf = take(2 * conv), u0 = take(2 * conv), u1 = take(2 * conv);
    if (at > SIZE_MAX / sizeof(double)) return lay;
    const auto s = [](std::uint64_t v) { return static_cast<std::size_t>(v); };
    lay = {s(fft_tw), s(perm), s(wf), s(u0), s(u1), s(at)};
    return lay;
}

// Offsets, in doubles, of the parts of rader_pass_run's work block: the two
// buffers of the passes, their twiddles, the first pass's tables.
struct Layout {
    std::size_t a, b, tw, tables, total;
};

Layout layout(const RaderPass& plan) {
    Layout lay{};
    const std::uint64_t tables = rader_pass_table_doubles(plan);
    if (tables == 0) return lay;
    const std::uint64_t n = plan.n;
    const std::uint64_t b = align8(2 * n), tw = b + align8(2 * n);
    const std::uint64_t first = tw + align8(plan.whole.tw_doubles);
    const std::uint64_t total = first + tables;
    if (total > SIZE_MAX / sizeof(double)) return lay;
    const auto s = [](std::uint64_t v) { return static_cast<std::size_t>(v); };
    lay = {0, s(b), s(tw), s(first), s(total)};
    return lay;
}

}  // namespace

// p - 1 where it has passes of unrolled radices only and they cost less
// than those of the padded length. A pass written for any radix (37 to 47)
// in the convolutions made them 2.5 to 3 times slower than at the padded
// length (tarvex_ab, Zen 5: 69720, 79160, 247008, with p - 1 = 2 41, 2 23 43
// and 2 41), far more than the cost model's pass_cost says.
std::size_t convolution_length(const Kernels& k, std::size_t p) {
    const std::size_t l = p - 1;
    const std::size_t padded = l > (SIZE_MAX - 1) / 2 ? 0 : smooth_length(2 * l - 1);
    bool unrolled = mixed_supported(l);
    for (std::size_t r = kMaxRadix + 2; r <= kMaxGenericRadix && unrolled; r += 2)
        unrolled = l % r != 0 || !is_prime(r);
    if (unrolled && (padded == 0 || mixed_cost(k, l) <= mixed_cost(k, padded))) return l;
    return padded;
}

namespace {

// F(w) at the unpadded length L is made of Gauss sums, whose sizes and
// products are known exactly: F(w)[0] = -1, |F(w)[t]| = sqrt(p), and
// F(w)[t] F(w)[L - t] = (-1)^t p. The transform's rounding errors are put
// right to first order against them, which is exact to about eps^2: each
// value is scaled to its size, and each pair turned by half the angle its
// product misses by. What is left is the part of the error in the angles
// that the pair shares; the whole of it would cost each column a third
// more error than its own two transforms.
void exact_gauss_sums(double* wf, std::size_t l, std::size_t p) {
    const double inv = 1.0 / static_cast<double>(p);
    wf[0] = -1.0;
    wf[1] = 0.0;
    for (std::size_t t = 1; 2 * t <= l; ++t) {
        double* a = wf + 2 * t;
        double* b = wf + 2 * (l - t);
        const double s = t % 2 == 0 ? 1.0 : -1.0;
        // sqrt(p) / |A| = (1 + e)^(-1/2) = 1 - e/2 with |A|^2 = p (1 + e).
        const double fa = 1.5 - 0.5 * (a[0] * a[0] + a[1] * a[1]) * inv;
        const double fb = 1.5 - 0.5 * (b[0] * b[0] + b[1] * b[1]) * inv;
        // A B s = p e^(i d): each turned by -d/2, e^(-i d/2) = 1 - i d/2.
        const double half = 2 * t == l ? 0.0 : 0.5 * s * (a[0] * b[1] + a[1] * b[0]) * inv;
        const double ar = a[0] * fa, ai = a[1] * fa, br = b[0] * fb, bi = b[1] * fb;
        a[0] = ar + ai * half;
        a[1] = ai - ar * half;
        if (2 * t == l) continue;
        b[0] = br + bi * half;
        b[1] = bi - br * half;
    }
}

}  // namespace

std::size_t rader_pass_prime(std::size_t n) {
    PrimePower f[kMaxPrimeFactors];
    const int count = prime_factors(n, f);
    if (count < 2) return 0;
    const PrimePower largest = f[count - 1];
    const std::size_t p = static_cast<std::size_t>(largest.prime);
    if (p <= kMaxListedTwiddles || largest.exponent != 1 || !mixed_supported(n / p)) return 0;
    return p;
}

void rader_pass_plan(const Kernels& k, std::size_t n, std::size_t p, RaderPass& plan) {
    plan.n = n;
    plan.p = p;
    plan.m = n / p;
    plan.generator = smallest_generator(p);
    plan.conv = convolution_length(k, p);
    std::uint32_t radix[kMaxStages];
    radix[0] = static_cast<std::uint32_t>(p);
    const int count = factorise(plan.m, radix + 1, k.radix8);
    mixed_plan_of(n, radix, count + 1, plan.whole);
    if (plan.conv != 0) mixed_plan(k, plan.conv, plan.fft, false);
}

std::size_t rader_pass_table_doubles(const RaderPass& plan) { return tables_layout(plan).total; }

std::size_t rader_pass_doubles(const RaderPass& plan) { return layout(plan).total; }

void rader_pass_first(const Kernels& k, const RaderPass& plan, const double* tw, const double* x,
                      std::size_t classes, double* tables, double* out) {
    const Tables lay = tables_layout(plan);
    const std::size_t m = plan.m, p = plan.p, conv = plan.conv, points = plan.n / classes;
    const std::size_t l = p - 1, h = l / 2;
    double* fft_tw = tables + lay.fft_tw;
    mixed_twiddles(k, plan.fft, fft_tw);
    // The first pass's roots, as the table holds them: cos and sin of 2 pi e / p.
    const double* roots = tw + plan.whole.stage[0].roots;
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(tables + lay.perm);
    k.generator_powers(plan.generator, p, h, perm);
    // g^d for d < L: g^(d + h) = p - g^d.
    const auto power = [&](std::size_t d) -> std::size_t {
        return d < h ? perm[d] : p - perm[d - h];
    };

    // F(w'), w' being w with the wrap of the padded length.
    double* u0 = tables + lay.u0;
    double* u1 = tables + lay.u1;
    std::memset(u0, 0, 2 * conv * sizeof(double));
    for (std::size_t d = 0; d < l; ++d) {
        const std::size_t e = power(d);
        const double re = roots[2 * e], im = -roots[2 * e + 1];
        u0[2 * d] = re;
        u0[2 * d + 1] = im;
        if (conv != l && d > 0) {
            u0[2 * (conv - l + d)] = re;
            u0[2 * (conv - l + d) + 1] = im;
        }
    }
    double* wf = tables + lay.wf;
    std::memcpy(wf, k.run_mixed(plan.fft, fft_tw, u0, u0, u1), 2 * conv * sizeof(double));
    if (conv == l) exact_gauss_sums(wf, l, p);

    const double scale = 1.0 / static_cast<double>(conv);
    for (std::size_t j = 0; j < m; ++j) {
        // u[b] = z[g^-b] = z[g^(L - b)], z[c] = x[j + m c].
        const double* z = x + 2 * j;
        u0[0] = z[2 * m];
        u0[1] = z[2 * m + 1];
        for (std::size_t b = 1; b < l; ++b) {
            const std::size_t c = power(l - b);
            u0[2 * b] = z[2 * m * c];
            u0[2 * b + 1] = z[2 * m * c + 1];
        }
        if (conv != l) std::memset(u0 + 2 * l, 0, 2 * (conv - l) * sizeof(double));
        double* uf = k.run_mixed(plan.fft, fft_tw, u0, u0, u1);
        const double sum_re = uf[0], sum_im = uf[1];
        k.conj_product(uf, wf, conv, scale);
        const double* cf = k.run_mixed(plan.fft, fft_tw, uf, uf, uf == u0 ? u1 : u0);
        double* y = out + 2 * (points * (j % classes) + p * (j / classes));
        y[0] = z[0] + sum_re;
        y[1] = z[1] + sum_im;
        for (std::size_t a = 0; a < l; ++a) {
            const std::size_t e = power(a);
            y[2 * e] = z[0] + cf[2 * a];
            y[2 * e + 1] = z[1] - cf[2 * a + 1];
        }
    }
}

double* rader_pass_run(const Kernels& k, const RaderPass& plan, const double* x, double* work) {
    const Layout lay = layout(plan);
    double* tw = work + lay.tw;
    double* y = work + lay.a;
    mixed_twiddles(k, plan.whole, tw);
    rader_pass_first(k, plan, tw, x, 1, work + lay.tables, y);
    // The passes of m, from the second on.
    MixedPlan rest;
    rest.n = plan.n;
    rest.count = plan.whole.count - 1;
    for (int i = 0; i < rest.count; ++i) rest.stage[i] = plan.whole.stage[i + 1];
    rest.tw_doubles = plan.whole.tw_doubles;
    return k.run_mixed(rest, tw, y, y, work + lay.b);
}

}  // namespace tarvex
