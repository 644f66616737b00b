// 2 p by the direct correlations of its two sequences (short_pair.h). With g
// a generator mod p, h = (p - 1) / 2 and C, S the cosines and sines of
// 2 pi g^i / p, the sequence u has, with s[b] and d[b] the sum and
// difference of u[g^b] and u[p - g^b],
//   U[g^a] = u[0] + sum_b s[b] C[a + b] - i sum_b d[b] S[a + b],  b < h,
// and U[p - g^a] its conjugate (short_prime.cpp). Then, with sigma = (-1)^e
// for e = g^a, X[e] = U_0[e] + sigma U_1[e] and X[p - e] = U_0[p - e] -
// sigma U_1[p - e]: every bin from 1 to p - 1 once; X[0] and X[p] are the
// sums and differences of the sequences' sums.
#include "short_pair.h"

#include <array>
#include <cstdint>

#include "number_theory.h"

namespace tarvex {

namespace {

constexpr std::size_t kHalfMax = (kShortPairMax - 1) / 2;

// Whether each odd number up to kShortPairMax is prime, at (n - 1) / 2.
constexpr auto kOddPrime = [] {
    std::array<bool, kShortPairMax / 2 + 1> table{};
    for (std::size_t n = 3; n <= kShortPairMax; n += 2) {
        bool prime = true;
        for (std::size_t d = 3; d * d <= n && prime; d += 2) prime = n % d != 0;
        table[(n - 1) / 2] = prime;
    }
    return table;
}();

}  // namespace

bool short_pair_applies(std::size_t n) {
    const std::size_t p = n / 2;
    return n % 2 == 0 && p % 2 == 1 && p >= kShortPairMin && p <= kShortPairMax &&
           kOddPrime[(p - 1) / 2];
}

void short_pair_spectrum(const Kernels& k, const double* x, std::size_t n, double rate,
                         SpectrumKind kind, double* spectrum, double* frequency) {
    const std::size_t p = n / 2, h = (p - 1) / 2;
    std::uint32_t power[kPowerChains * power_run(kHalfMax)];
    k.generator_powers(smallest_generator(p), p, h, power);

    // C and S over 2 h - 1 indices (what the correlations read) in
    // frequency, from the roots e^(-2 pi i e / p), e <= h, in spectrum.
    Complex* roots = reinterpret_cast<Complex*>(spectrum);
    k.unit_roots(p, h + 1, roots);
    double* tc = frequency;
    double* ts = frequency + 2 * h - 1;
    for (std::size_t i = 0; i < h; ++i) {
        const std::size_t e = power[i];
        const bool low = e <= h;
        const Complex root = roots[low ? e : p - e];
        const double c = root.re, sn = low ? -root.im : root.im;
        tc[i] = c;
        ts[i] = sn;
        if (i + 1 < h) {  // g^(i + h) = p - g^i: the same cosine, the sine negated
            tc[i + h] = c;
            ts[i + h] = -sn;
        }
    }

    // The rows s0, s1, d0, d1 in spectrum, the roots done with. Sequence 1
    // is x[p + 2 b], wrapped past n.
    double* sd = spectrum;
    const auto u1 = [x, n, p](std::size_t b) {
        const std::size_t j = p + 2 * b;
        return x[j >= n ? j - n : j];
    };
    double sum0 = x[0], sum1 = x[p];
    for (std::size_t i = 0; i < h; ++i) {
        const std::size_t e = power[i];
        const double a0 = x[2 * e], b0 = x[2 * (p - e)], a1 = u1(e), b1 = u1(p - e);
        sd[i] = a0 + b0;
        sd[h + i] = a1 + b1;
        sd[2 * h + i] = a0 - b0;
        sd[3 * h + i] = a1 - b1;
        sum0 += sd[i];
        sum1 += sd[h + i];
    }
    alignas(64) double out[4 * kHalfMax];
    const double x0[2] = {x[0], x[p]};
    k.pair_correlation(sd, tc, ts, h, x0, out);

    // The bins 0 .. p - 1 over spectrum, bin p apart.
    Complex* half = reinterpret_cast<Complex*>(spectrum);
    const double* re0 = out;
    const double* re1 = out + h;
    const double* im0 = out + 2 * h;
    const double* im1 = out + 3 * h;
    for (std::size_t a = 0; a < h; ++a) {
        const std::size_t e = power[a];
        const double sigma = e % 2 == 0 ? 1.0 : -1.0;
        half[e] = {re0[a] + sigma * re1[a], -(im0[a] + sigma * im1[a])};
        half[p - e] = {re0[a] - sigma * re1[a], im0[a] - sigma * im1[a]};
    }
    half[0] = {sum0 + sum1, 0.0};
    const Complex top = {sum0 - sum1, 0.0};
    k.write_bins_over(top, static_cast<std::uint32_t>(n), rate, kind, spectrum, frequency);
}

}  // namespace tarvex
