// The last pass of radix p as Rader's convolutions. With n = m p, the passes
// of m over all n points leave y_c[k] at [m c + k], the m-point transforms
// of the columns x[c + p t] (the Stockham order), and the last pass gives
//   X[k + m j] = sum_c W_n^(c k) y_c[k] W_p^(c j),   k < m, j < p,
// a p-point DFT for each k of z[c] = W_n^(c k) y_c[k]. With g a generator
// mod p and L = p - 1, every c and j other than 0 is a power of g, and
//   X[k + m g^a] = z[0] + sum_b z[g^-b] w[a - b],   w[d] = W_p^(g^d),
// a cyclic convolution of length L, computed as the inverse transform of
// the product of the transforms, conj(F(conj(U F(w)))) / M. F(w) is made once
// and serves every column. Where L has no passes the convolution is done at
// a smooth length M >= 2L - 1, u padded with zeros and w wrapped round, so
// that no index wraps onto another.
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

// Offsets, in doubles, of the parts of the work block: the two buffers of
// the passes of m, their twiddles and the convolutions'; W_n^t, t < m, and
// W_p^q, q < p; the powers of g; F(w); one column's z and its two buffers.
struct Layout {
    std::size_t a, b, lead_tw, fft_tw, lo, hi, perm, wf, z, u0, u1, total;
};

Layout layout(const RaderPass& plan) {
    Layout lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t n = plan.n, m = plan.m, p = plan.p, conv = plan.conv;
    const std::uint64_t h = (p - 1) / 2;
    std::uint64_t at = 0;
    const auto take = [&](std::uint64_t doubles) {
        const std::uint64_t from = at;
        at = align8(at + doubles);
        return from;
    };
    const std::uint64_t a = take(2 * n), b = take(2 * n);
    const std::uint64_t lead_tw = take(plan.lead.tw_doubles), fft_tw = take(plan.fft.tw_doubles);
    const std::uint64_t lo = take(2 * m), hi = take(2 * p);
    const std::uint64_t perm = take((kPowerChains * power_run(h) + 1) / 2);
    const std::uint64_t wf = take(2 * conv), z = take(2 * p);
    const std::uint64_t u0 = take(2 * conv), u1 = take(2 * conv);
    if (at > SIZE_MAX / sizeof(double)) return lay;
    const auto s = [](std::uint64_t v) { return static_cast<std::size_t>(v); };
    lay = {s(a),    s(b),  s(lead_tw), s(fft_tw), s(lo), s(hi),
           s(perm), s(wf), s(z),       s(u0),     s(u1), s(at)};
    return lay;
}

}  // namespace

// p - 1 where its passes cost less than those of the padded length: passes
// written for any radix (37 to 47) cost so much more than the others that
// a smooth length of twice as many points is often the cheaper.
std::size_t convolution_length(std::size_t p) {
    const std::size_t l = p - 1;
    const std::size_t padded = l > (SIZE_MAX - 1) / 2 ? 0 : smooth_length(2 * l - 1);
    if (mixed_supported(l) && (padded == 0 || mixed_cost(l) <= mixed_cost(padded))) return l;
    return padded;
}

std::size_t rader_pass_prime(std::size_t n) {
    PrimePower f[kMaxPrimeFactors];
    const int count = prime_factors(n, f);
    if (count < 2) return 0;
    const PrimePower largest = f[count - 1];
    const std::size_t p = static_cast<std::size_t>(largest.prime);
    if (p <= kMaxGenericRadix || largest.exponent != 1 || !mixed_supported(n / p)) return 0;
    return p;
}

void rader_pass_plan(const Kernels& k, std::size_t n, std::size_t p, RaderPass& plan) {
    plan.n = n;
    plan.p = p;
    plan.m = n / p;
    plan.generator = smallest_generator(p);
    plan.conv = convolution_length(p);
    // The passes of m, laid out as m's own, run over all n points.
    mixed_plan(k, plan.m, plan.lead, false);
    plan.lead.n = n;
    if (plan.conv != 0) mixed_plan(k, plan.conv, plan.fft, false);
}

std::size_t rader_pass_doubles(const RaderPass& plan) { return layout(plan).total; }

double* rader_pass_run(const Kernels& k, const RaderPass& plan, const double* x, double* work) {
    const Layout lay = layout(plan);
    const std::size_t n = plan.n, m = plan.m, p = plan.p, conv = plan.conv;
    const std::size_t l = p - 1, h = l / 2;
    double* lead_tw = work + lay.lead_tw;
    double* fft_tw = work + lay.fft_tw;
    mixed_twiddles(k, plan.lead, lead_tw);
    mixed_twiddles(k, plan.fft, fft_tw);
    double* y = k.run_mixed(plan.lead, lead_tw, x, work + lay.a, work + lay.b);

    Complex* lo = reinterpret_cast<Complex*>(work + lay.lo);
    Complex* hi = reinterpret_cast<Complex*>(work + lay.hi);
    k.unit_roots(n, m, lo);
    k.unit_roots(p, p, hi);
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(work + lay.perm);
    k.generator_powers(plan.generator, p, h, perm);
    // g^d for d < L: g^(d + h) = p - g^d.
    const auto power = [&](std::size_t d) -> std::size_t {
        return d < h ? perm[d] : p - perm[d - h];
    };

    // F(w'), w' being w with the wrap of the padded length.
    double* u0 = work + lay.u0;
    double* u1 = work + lay.u1;
    std::memset(u0, 0, 2 * conv * sizeof(double));
    for (std::size_t d = 0; d < l; ++d) {
        const Complex w = hi[power(d)];
        u0[2 * d] = w.re;
        u0[2 * d + 1] = w.im;
        if (conv != l && d > 0) {
            u0[2 * (conv - l + d)] = w.re;
            u0[2 * (conv - l + d) + 1] = w.im;
        }
    }
    double* wf = work + lay.wf;
    std::memcpy(wf, k.run_mixed(plan.fft, fft_tw, u0, u0, u1), 2 * conv * sizeof(double));

    double* z = work + lay.z;
    const double scale = 1.0 / static_cast<double>(conv);
    for (std::size_t col = 0; col < m; ++col) {
        // z[c] = W_n^(c col) y[col + m c]; c col = q m + t, stepped c by c.
        z[0] = y[2 * col];
        z[1] = y[2 * col + 1];
        for (std::size_t c = 1, q = 0, t = col; c < p; ++c) {
            const Complex w = {lo[t].re * hi[q].re - lo[t].im * hi[q].im,
                               lo[t].re * hi[q].im + lo[t].im * hi[q].re};
            const double re = y[2 * (col + m * c)], im = y[2 * (col + m * c) + 1];
            z[2 * c] = re * w.re - im * w.im;
            z[2 * c + 1] = re * w.im + im * w.re;
            t += col;
            if (t >= m) {
                t -= m;
                ++q;
            }
        }
        // u[b] = z[g^-b] = z[g^(L - b)].
        u0[0] = z[2];
        u0[1] = z[3];
        for (std::size_t b = 1; b < l; ++b) {
            const std::size_t c = power(l - b);
            u0[2 * b] = z[2 * c];
            u0[2 * b + 1] = z[2 * c + 1];
        }
        if (conv != l) std::memset(u0 + 2 * l, 0, 2 * (conv - l) * sizeof(double));
        double* uf = k.run_mixed(plan.fft, fft_tw, u0, u0, u1);
        const double sum_re = uf[0], sum_im = uf[1];
        k.conj_product(uf, wf, conv, scale);
        const double* cf = k.run_mixed(plan.fft, fft_tw, uf, uf, uf == u0 ? u1 : u0);
        y[2 * col] = z[0] + sum_re;
        y[2 * col + 1] = z[1] + sum_im;
        for (std::size_t a = 0; a < l; ++a) {
            const std::size_t j = power(a);
            y[2 * (col + m * j)] = z[0] + cf[2 * a];
            y[2 * (col + m * j) + 1] = z[1] - cf[2 * a + 1];
        }
    }
    return y;
}

}  // namespace tarvex
