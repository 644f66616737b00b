// The direct correlation of a short prime. With y[b] = x[g^b] for b < 2h and
// C, S the cosines and sines of 2 pi g^i / p,
//   X[g^a] = x[0] + sum_b y[b] (C[a + b] - i S[a + b]).
// Since g^(i + h) = p - g^i, C repeats after h steps and S changes sign, so
// with s[b] = y[b] + y[b + h] and d[b] = y[b] - y[b + h], b < h,
//   Re X[g^a] = x[0] + sum_b s[b] C[a + b],   Im X[g^a] = -sum_b d[b] S[a + b],
// two correlations of length h against C and S written out over 2 h + 8
// indices, so that output a reads them from a on (Kernels::short_correlation).
// X[g^a] is bin g^a when that is at most h, and the conjugate of bin p - g^a
// otherwise.
#include "short_prime.h"

#include <array>
#include <cstdint>

#include "kernels.h"
#include "mixed_plan.h"
#include "root_table.h"

namespace tarvex {

namespace {

constexpr std::size_t kHalfMax = (kShortPrimeMax - 1) / 2;

constexpr bool odd_prime(std::size_t n) {
    if (n < 3 || n % 2 == 0) return false;
    for (std::size_t d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

// The smallest generator of the group mod the odd prime p: g^((p-1)/q) is not
// 1 for any prime q dividing p - 1.
constexpr std::size_t generator(std::size_t p) {
    for (std::size_t g = 2;; ++g) {
        bool ok = true;
        for (std::size_t q = 2; q < p && ok; ++q) {
            if ((p - 1) % q != 0 || (q != 2 && !odd_prime(q))) continue;
            std::size_t e = 1;
            for (std::size_t i = 0; i < (p - 1) / q; ++i) e = e * g % p;
            ok = e != 1;
        }
        if (ok) return g;
    }
}

// The powers g^i mod p, i < h, of every odd prime up to kConstantPowersMax,
// one run after another; start[p] is where p's begins.
constexpr std::size_t kPowersTotal = [] {
    std::size_t total = 0;
    for (std::size_t p = 3; p <= kConstantPowersMax; ++p)
        if (odd_prime(p)) total += (p - 1) / 2;
    return total;
}();

struct Powers {
    std::array<std::uint16_t, kConstantPowersMax + 1> start;  // kNone: not an odd prime
    std::array<std::uint16_t, kPowersTotal> power;
};

constexpr std::uint16_t kNone = 0xFFFF;

constexpr Powers kPowers = [] {
    Powers t{};
    std::size_t at = 0;
    for (std::size_t p = 0; p <= kConstantPowersMax; ++p) {
        t.start[p] = kNone;
        if (!odd_prime(p)) continue;
        t.start[p] = static_cast<std::uint16_t>(at);
        const std::size_t g = generator(p);
        std::size_t e = 1;
        for (std::size_t i = 0; i < (p - 1) / 2; ++i, e = e * g % p)
            t.power[at++] = static_cast<std::uint16_t>(e);
    }
    return t;
}();

static_assert(kConstantPowersMax < 0x10000 && kPowersTotal < kNone,
              "the powers and where they start are held in 16 bits");
static_assert(kShortPrimeMax <= kConstantPowersMax);

}  // namespace

bool short_prime_applies(std::size_t p) { return p <= kShortPrimeMax && kPowers.start[p] != kNone; }

const std::uint16_t* short_prime_powers(std::size_t p) {
    return p <= kConstantPowersMax && kPowers.start[p] != kNone
               ? kPowers.power.data() + kPowers.start[p]
               : nullptr;
}

namespace {

// The tables of the prime p that every sequence's correlation reads: the
// powers of g, and C and S written out over 2 h + 8 indices.
struct PrimeTables {
    std::size_t p, h;
    const std::uint16_t* power;
    alignas(64) double tc[2 * kHalfMax + 8];
    alignas(64) double ts[2 * kHalfMax + 8];
};

// roots: room for h + 1 complex values, used meanwhile.
void prime_tables(const Kernels& k, std::size_t p, Complex* roots, PrimeTables& t) {
    const std::size_t h = (p - 1) / 2;
    t.p = p;
    t.h = h;
    t.power = short_prime_powers(p);
    // cos and sin of 2 pi e / p, e <= h: the even entries of the constant
    // circle of 2p roots where there is one, else computed.
    const double* circle = fixed_roots(2 * p);
    const std::size_t step = circle != nullptr ? 4 : 2;
    if (circle == nullptr) {
        k.unit_roots(p, h + 1, roots);
        circle = reinterpret_cast<const double*>(roots);
    }
    for (std::size_t i = 0; i < h; ++i) {
        // The root of e or of p - e, whichever is at most h: the same cosine,
        // sines of opposite signs (the circle holds e^(-2 pi i t / p)).
        const std::size_t e = t.power[i];
        const bool low = e <= h;
        const double* root = circle + step * (low ? e : p - e);
        const double c = root[0], sn = low ? -root[1] : root[1];
        t.tc[i] = t.tc[i + h] = c;
        t.ts[i] = sn;
        t.ts[i + h] = -sn;
    }
    for (std::size_t i = 2 * h; i < 2 * h + 8; ++i) {  // period 2h
        t.tc[i] = t.tc[i - 2 * h];
        t.ts[i] = t.ts[i - 2 * h];
    }
}

// The bins X[0 .. h] of the real samples x(0) .. x(p-1) into half. centred:
// the sums s[b] less their mean m go into the correlation, and x0 - m / 2 in
// place of x0, which is the same transform (the cosines of a period, C[a]
// .. C[a + h - 1], add up to -1/2), but an offset common to the samples no
// longer rounds h terms of its size into every bin.
template <class Sample>
void prime_half(const Kernels& k, const PrimeTables& t, Sample x, Complex* half,
                bool centred = false) {
    const std::size_t p = t.p, h = t.h;
    alignas(64) double s[kHalfMax], d[kHalfMax], re[kHalfMax + 8], im[kHalfMax + 8];
    const double x0 = x(0);
    double sum = x0;
    for (std::size_t i = 0; i < h; ++i) {
        const std::size_t e = t.power[i];
        const double a = x(e), b = x(p - e);
        s[i] = a + b;
        d[i] = a - b;
        sum += s[i];
    }
    double start = x0;
    if (centred) {
        const double mean = (sum - x0) / static_cast<double>(h);
        for (std::size_t i = 0; i < h; ++i) s[i] -= mean;
        start = x0 - 0.5 * mean;
    }
    k.short_correlation(s, d, t.tc, t.ts, h, start, re, im);
    half[0] = {sum, 0.0};
    for (std::size_t a = 0; a < h; ++a) {
        const std::size_t e = t.power[a];
        if (e <= h)
            half[e] = {re[a], -im[a]};
        else
            half[p - e] = {re[a], im[a]};
    }
}

}  // namespace

void short_prime_run(const Kernels& k, const double* x, std::size_t p, Complex* half) {
    PrimeTables t;
    prime_tables(k, p, half, t);
    prime_half(
        k, t, [x](std::size_t j) { return x[j]; }, half);
}

bool short_group_applies(std::size_t q, std::size_t p) {
    const bool fits = q % 2 == 0 ? q <= kShortGroupMax && q * p <= kEvenGroupLength
                                 : q >= 3 && q <= kOddGroupMax && q * p <= kShortGroupLength;
    const std::size_t least = q % 2 == 0 ? kMaxRadix + 1 : kOddGroupPrimeMin;
    return fits && p >= least && q % p != 0 && short_prime_applies(p);
}

std::size_t short_group_factor(std::size_t n) {
    static_assert(kShortGroupMax == 8 && kOddGroupMax == 31,
                  "the divisors below are those up to kShortGroupMax and kOddGroupMax");
    if (n > kShortGroupLength) return 0;
    // The smallest q that applies: the q-point sums grow as q^2 p, the
    // correlations as q p^2.
    if (n % 2 == 0) {
        for (const std::size_t q : {2u, 4u, 6u, 8u})
            if (n % q == 0 && short_group_applies(q, n / q)) return q;
        return 0;
    }
    for (const std::size_t q :
         {3u, 5u, 7u, 9u, 11u, 13u, 15u, 17u, 19u, 21u, 23u, 25u, 27u, 29u, 31u})
        if (n % q == 0 && short_group_applies(q, n / q)) return q;
    return 0;
}

namespace {

// The bins X[0 .. n/2] of n = q p, q odd, from the parts Y_a[e], e <= h, at
// part + a stride (stride a multiple of 4, each row's tail zero): for each
// e the q-point DFT Z_c = sum_a W_q^(a c) Y_a[e], with the terms of a and
// q - a folded (S_a = Y_a + Y_(q-a), D_a = Y_a - Y_(q-a), 1 <= a <= g):
//   Z_c = Y_0 + sum_a Re W_q^(a c) S_a + i sum_a Im W_q^(a c) D_a,
// Z_(q-c) the same with the last sum subtracted. Z_c[e] is bin k of k = c
// mod q and e mod p, or past n/2 the conjugate of bin n - k; the two bins
// that both land on (e = 0) get the same value. The sums run over whole rows
// of residues e, consecutive doubles (Kernels::group_sums); the roots are
// the correctly rounded constants. part is overwritten.
void odd_group_bins(const Kernels& k, std::size_t q, std::size_t p, std::size_t stride,
                    Complex* part, Complex* half) {
    const std::size_t h = (p - 1) / 2, row = 2 * stride, n = q * p, g = (q - 1) / 2;
    const double* circle = fixed_roots(2 * q);  // W_q^t at 4 t
    double* y = reinterpret_cast<double*>(part);
    // The sums' real bins 0 less their mean: the q-point DFT of a constant
    // is 0 past its bin 0, so the bins k = 0 mod p but bin 0 are unchanged,
    // while an offset common to the samples no longer rounds into them.
    double mean = 0.0;
    for (std::size_t a = 0; a < q; ++a) mean += y[row * a];
    mean /= static_cast<double>(q);
    for (std::size_t a = 0; a < q; ++a) y[row * a] -= mean;
    for (std::size_t a = 1; a <= g; ++a) {
        double* u = y + row * a;
        double* v = y + row * (q - a);
        for (std::size_t j = 0; j < row; ++j) {
            const double sum = u[j] + v[j], diff = u[j] - v[j];
            u[j] = sum;
            v[j] = diff;
        }
    }
    // The bins k = c mod q, 0 mod p and 0 mod q, 1 mod p.
    std::size_t to_c = p, to_e = q;
    while (to_c % q != 1) to_c += p;
    while (to_e % p != 1) to_e += q;
    const auto put = [&](std::size_t bin, double re, double im) {
        if (bin <= n / 2)
            half[bin] = {re, im};
        else
            half[n - bin] = {re, -im};
    };
    alignas(64) double sa[2 * kHalfMax + 8], sb[2 * kHalfMax + 8];
    for (std::size_t c = 0; c <= g; ++c) {
        double wr[kOddGroupMax / 2], wi[kOddGroupMax / 2];
        for (std::size_t a = 0, t = c; a < g; ++a, t = t + c >= q ? t + c - q : t + c) {
            wr[a] = circle[4 * t];
            wi[a] = circle[4 * t + 1];
        }
        k.group_sums(y, y + row, y + row * (q - 1), row, g, wr, wi, sa, sb);
        if (c == 0) sa[0] += static_cast<double>(q) * mean;
        std::size_t b = c * to_c % n, b2 = (q - c) * to_c % n;
        for (std::size_t e = 0; e <= h; ++e) {
            const double ar = sa[2 * e], ai = sa[2 * e + 1], br = sb[2 * e], bi = sb[2 * e + 1];
            put(b, ar - bi, ai + br);
            if (c != 0) put(b2, ar + bi, ai - br);
            b = b + to_e >= n ? b + to_e - n : b + to_e;
            b2 = b2 + to_e >= n ? b2 + to_e - n : b2 + to_e;
        }
    }
}

}  // namespace

void short_group_run(const Kernels& k, const double* x, std::size_t q, std::size_t p,
                     Complex* half) {
    const std::size_t n = q * p, h = (p - 1) / 2;
    PrimeTables t;
    // The q halves of h + 1 bins, (n + q) / 2 values; for an odd q each in
    // a row of whole vectors of 8 doubles, its tail zero, for group_sums.
    const std::size_t stride = q % 2 == 0 ? h + 1 : (h + 4) / 4 * 4;
    Complex part[kShortGroupLength / 2 + 4 * kOddGroupMax];
    prime_tables(k, p, part, t);
    // Sequence a, x[(p a + q b) mod n] for b < p, has its bins at part + a stride.
    for (std::size_t a = 0; a < q; ++a) {
        const auto sample = [x, n, q, first = p * a](std::size_t b) {
            const std::size_t j = first + q * b;  // below 2n
            return x[j >= n ? j - n : j];
        };
        prime_half(k, t, sample, part + a * stride, q % 2 != 0);
        for (std::size_t e = h + 1; e < stride; ++e) part[a * stride + e] = {0.0, 0.0};
    }
    if (q % 2 != 0) return odd_group_bins(k, q, p, stride, part, half);
    // W_q^(a c), c < q, and bin k's residues c = k mod q, e = k mod p, the
    // bin of every sequence that goes into it (conjugated past h).
    Complex w[kShortGroupMax];
    k.unit_roots(q, q, w);
    std::size_t c = 0, e = 0;
    for (std::size_t kk = 0; kk <= n / 2; ++kk) {
        const bool low = e <= h;
        const std::size_t bin = low ? e : p - e;
        const double sign = low ? 1.0 : -1.0;
        double re = 0.0, im = 0.0;
        for (std::size_t a = 0, ac = 0; a < q; ++a, ac = ac + c >= q ? ac + c - q : ac + c) {
            const Complex y = part[a * (h + 1) + bin];
            const double yi = sign * y.im;
            re += w[ac].re * y.re - w[ac].im * yi;
            im += w[ac].re * yi + w[ac].im * y.re;
        }
        half[kk] = {re, im};
        c = c + 1 == q ? 0 : c + 1;
        e = e + 1 == p ? 0 : e + 1;
    }
}

}  // namespace tarvex
