// 2 p and 4 p by the direct correlations of their sequences (short_pair.h),
// two at a time. With g
// a generator mod p, h = (p - 1) / 2 and C, S the cosines and sines of
// 2 pi g^i / p, the sequence u has, with s[b] and d[b] the sum and
// difference of u[g^b] and u[p - g^b],
//   U[g^a] = u[0] + sum_b s[b] C[a + b] - i sum_b d[b] S[a + b],  b < h,
// and U[p - g^a] its conjugate (short_prime.cpp). Then, with sigma = (-1)^e
// for e = g^a, 2 p has X[e] = U_0[e] + sigma U_1[e] and X[p - e] = U_0[p - e]
// - sigma U_1[p - e]: every bin from 1 to p - 1 once; X[0] and X[p] are the
// sums and differences of the sequences' sums. 4 p sums four at each bin.
#include "short_pair.h"

#include <algorithm>
#include <cstdint>

#include "number_theory.h"
#include "root_table.h"
#include "short_prime.h"

namespace tarvex {

namespace {

constexpr std::size_t kHalfMax = (kShortPairMax - 1) / 2;
constexpr std::size_t kHalfQuad = (kShortQuadMax - 1) / 2;
constexpr std::size_t kQuadMax = 4;  // the most sequences

bool odd_prime_in(std::size_t p, std::size_t least, std::size_t most) {
    return p % 2 == 1 && p >= least && p <= most && is_prime(p);
}

// The sum of term(i), i < count, in four parts added in pairs: it rounds
// about four times less than one running sum, and the additions' latency
// binds it a quarter as much.
template <class Term>
double sum_in_four(std::size_t count, Term term) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += term(i);
        s1 += term(i + 1);
        s2 += term(i + 2);
        s3 += term(i + 3);
    }
    for (; i < count; ++i) s0 += term(i);
    return (s0 + s1) + (s2 + s3);
}

// v (-i)^m, m < 4.
Complex turn(Complex v, std::size_t m) {
    switch (m) {
        case 1:
            return {v.im, -v.re};
        case 2:
            return {-v.re, -v.im};
        case 3:
            return {-v.im, v.re};
        default:
            return v;
    }
}

// short_pair_spectrum for q = Q: a constant, so that the indices of the
// sequences and of the bins' sums take no divisions (a division a bin made
// 2 p 1.2 times as slow).
template <std::size_t Q>
void spectrum_of(const Kernels& k, const double* x, std::size_t n, double rate, SpectrumKind kind,
                 double* spectrum, double* frequency) {
    constexpr std::size_t q = Q;
    const std::size_t p = n / q, h = (p - 1) / 2;
    // The powers of g and, where the short primes have them, the roots are
    // constants: made in the call, they cost as much as the correlations up
    // to p of about 100.
    static_assert(kShortPairMax <= kConstantPowersMax);
    const std::uint16_t* power = short_prime_powers(p);

    // C and S over 2 h - 1 indices (what the correlations read) in
    // frequency, from the roots e^(-2 pi i e / p), e <= h: the even entries
    // of the constant circle of 2 p roots, or else computed into spectrum.
    const double* circle = fixed_roots(2 * p);
    const std::size_t stride = circle != nullptr ? 4 : 2;
    if (circle == nullptr) {
        k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(spectrum));
        circle = spectrum;
    }
    double* tc = frequency;
    double* ts = frequency + 2 * h - 1;
    for (std::size_t i = 0; i < h; ++i) {
        const std::size_t e = power[i];
        const bool low = e <= h;
        const double* root = circle + stride * (low ? e : p - e);
        const double c = root[0], sn = low ? -root[1] : root[1];
        tc[i] = c;
        ts[i] = sn;
        if (i + 1 < h) {  // g^(i + h) = p - g^i: the same cosine, the sine negated
            tc[i + h] = c;
            ts[i + h] = -sn;
        }
    }

    // Each pair of sequences' rows s, s', d, d' in spectrum (4 h doubles a
    // pair, q = 4: 8 h of its 4 p), the roots done with; their sums' rows
    // re, re', im, im' on the stack. Sequence a is x[(p a + q b) mod n].
    alignas(64) double out[std::max(2 * 4 * kHalfQuad, 4 * kHalfMax)];
    double sum[kQuadMax];
    for (std::size_t a = 0; a < q; a += 2) {
        double* sd = spectrum + 2 * a * h;
        const auto u = [x, n, p, q](std::size_t seq, std::size_t b) {
            const std::size_t j = p * seq + q * b;  // below 2 n
            return x[j >= n ? j - n : j];
        };
        for (std::size_t i = 0; i < h; ++i) {
            const std::size_t e = power[i];
            const double a0 = u(a, e), b0 = u(a, p - e), a1 = u(a + 1, e), b1 = u(a + 1, p - e);
            sd[i] = a0 + b0;
            sd[h + i] = a1 + b1;
            sd[2 * h + i] = a0 - b0;
            sd[3 * h + i] = a1 - b1;
        }
        // In four parts: with an offset it is the largest bin.
        for (std::size_t j = 0; j < 2; ++j)
            sum[a + j] =
                u(a + j, 0) + sum_in_four(h, [row = sd + j * h](std::size_t i) { return row[i]; });
        const double x0[2] = {u(a, 0), u(a + 1, 0)};
        k.pair_correlation(sd, tc, ts, h, x0, out + 2 * a * h);
    }

    // The bins 0 .. n/2 - 1 over spectrum, bin n/2 apart: bin k is the sum
    // over a of W_q^(a k) U_a[k mod p], W_q^(a c) = (-i)^(4 a c / q), with
    // U_a[e] = (re, -im) and U_a[p - e] = (re, im) at e = g^i; the bins
    // below n/2 with k mod p = e are e + m p, m < q / 2.
    Complex* half = reinterpret_cast<Complex*>(spectrum);
    constexpr std::size_t step = 4 / q;
    const auto put = [&](std::size_t e, const Complex* v) {
        for (std::size_t kk = e; kk < n / 2; kk += p) {
            const std::size_t c = kk % q;
            Complex bin = v[0];
            for (std::size_t a = 1; a < q; ++a) {
                const Complex t = turn(v[a], step * a * c % 4);
                bin = {bin.re + t.re, bin.im + t.im};
            }
            half[kk] = bin;
        }
    };
    for (std::size_t i = 0; i < h; ++i) {
        const std::size_t e = power[i];
        Complex low[kQuadMax], high[kQuadMax];
        for (std::size_t a = 0; a < q; ++a) {
            const double* rows = out + 2 * (a & ~std::size_t{1}) * h + (a & 1) * h;
            const double re = rows[i], im = rows[2 * h + i];
            low[a] = {re, -im};
            high[a] = {re, im};
        }
        put(e, low);
        put(p - e, high);
    }
    Complex zero[kQuadMax];
    for (std::size_t a = 0; a < q; ++a) zero[a] = {sum[a], 0.0};
    put(0, zero);
    // The bins m p, m >= 1, from the samples themselves, each difference
    // first: the sequences' sums cancel there, and an offset of the input,
    // in every one of them, would leave its rounding (with offset input, the
    // phase of 764's bin 191 was 3.6 times FFTW's error). X[m p] =
    // sum_j x[j] W_q^(j m): for 2 p, bin p = n/2 alone; for 4 p, p and 2 p.
    Complex top = {0.0, 0.0};
    if constexpr (q == 2) {
        top.re = sum_in_four(p, [x](std::size_t b) { return x[2 * b] - x[2 * b + 1]; });
    } else {
        const double re = sum_in_four(p, [x](std::size_t t) { return x[4 * t] - x[4 * t + 2]; });
        const double im =
            sum_in_four(p, [x](std::size_t t) { return x[4 * t + 3] - x[4 * t + 1]; });
        top.re = sum_in_four(p, [x](std::size_t t) {
            return (x[4 * t] - x[4 * t + 1]) + (x[4 * t + 2] - x[4 * t + 3]);
        });
        half[p] = {re, im};
    }
    k.write_bins_over(top, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
}

}  // namespace

std::size_t short_pair_factor(std::size_t n) {
    if (n % 4 == 0) return odd_prime_in(n / 4, kShortQuadMin, kShortQuadMax) ? 4 : 0;
    return n % 2 == 0 && odd_prime_in(n / 2, kShortPairMin, kShortPairMax) ? 2 : 0;
}

void short_pair_spectrum(const Kernels& k, const double* x, std::size_t n, std::size_t q,
                         double rate, SpectrumKind kind, double* spectrum, double* frequency) {
    if (q == 4)
        spectrum_of<4>(k, x, n, rate, kind, spectrum, frequency);
    else
        spectrum_of<2>(k, x, n, rate, kind, spectrum, frequency);
}

}  // namespace tarvex
