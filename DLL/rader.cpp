// Rader's algorithm. With g a generator mod p, j = g^-q and k = g^a:
//   X[g^a] = x[0] + sum_q u[q] v[a - q],  u[q] = x[g^-q],  v[d] = W_p^(g^d),
// a cyclic convolution of length L = p - 1, done as the inverse transform of
// U V. u is real, so U comes from the half-length packed transform; and since
// the samples are real, only the bins k <= (p-1)/2 are written.
#include "rader.h"

#include <cstring>

#include "real_dft.h"
#include "real_pack.h"
#include "trig.h"

namespace tarvex {

namespace {

constexpr std::size_t kChains = 32;

std::uint64_t pow_mod(std::uint64_t b, std::uint64_t e, std::uint64_t p) {
    std::uint64_t r = 1;
    b %= p;
    while (e > 0) {
        if (e & 1) r = r * b % p;
        b = b * b % p;
        e >>= 1;
    }
    return r;
}

bool is_prime(std::uint64_t p) {
    if (p < 2) return false;
    for (std::uint64_t d = 2; d * d <= p; ++d) {
        if (p % d == 0) return false;
    }
    return true;
}

// The smallest generator: g^(L/f) != 1 for every prime f dividing L.
std::uint64_t generator(std::uint64_t p) {
    const std::uint64_t l = p - 1;
    for (std::uint64_t g = 2;; ++g) {
        bool ok = true;
        std::uint64_t rest = l;
        for (std::uint64_t f = 2; f <= rest; ++f) {
            if (rest % f != 0) continue;
            while (rest % f == 0) rest /= f;
            if (pow_mod(g, l / f, p) == 1) {
                ok = false;
                break;
            }
        }
        if (ok) return g;
    }
}

// Steps t -> t g mod p without a division: g is small (the smallest
// generator), so t g < 2^53 is exact in a double and its quotient estimate is
// off by at most one.
struct PowerStep {
    std::uint64_t g, p;
    double inv;
    PowerStep(std::uint64_t g_, std::uint64_t p_)
        : g(g_), p(p_), inv(1.0 / static_cast<double>(p_)) {}
    std::uint64_t next(std::uint64_t t) const {
        const std::uint64_t v = t * g;
        std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(v) * inv);
        std::int64_t r = static_cast<std::int64_t>(v - q * p);
        if (r < 0) r += static_cast<std::int64_t>(p);
        if (r >= static_cast<std::int64_t>(p)) r -= static_cast<std::int64_t>(p);
        return static_cast<std::uint64_t>(r);
    }
};

// Two buffers of L + 2 complex values, each of which can also hold two
// half-length transforms with their extra bin; the twiddles; and the
// permutation g^d mod p, d < L, as 32-bit values.
struct Layout {
    std::size_t big, twf, twh, perm, total;
};

Layout layout(const RaderPlan& plan) {
    Layout lay{};
    const std::uint64_t l = plan.p - 1;
    const std::uint64_t big = 2 * (l + 2);
    const std::uint64_t perm = (l + 1) / 2;  // doubles holding l 32-bit values
    const std::uint64_t total = 2 * big + plan.full.tw_doubles + plan.half.tw_doubles + perm;
    if (total > SIZE_MAX / sizeof(double)) return lay;
    lay.big = static_cast<std::size_t>(big);
    lay.twf = 2 * lay.big;
    lay.twh = lay.twf + plan.full.tw_doubles;
    lay.perm = lay.twh + plan.half.tw_doubles;
    lay.total = static_cast<std::size_t>(total);
    return lay;
}

}  // namespace

bool rader_applies(std::size_t p) {
    return p >= 3 && p % 2 == 1 && mixed_supported(p - 1) && is_prime(p);
}

RaderPlan rader_plan(std::size_t p) {
    RaderPlan plan;
    plan.p = p;
    plan.generator = generator(p);
    plan.full = mixed_plan(p - 1);
    plan.half = mixed_plan((p - 1) / 2);
    return plan;
}

double rader_cost(const RaderPlan& plan) {
    // Two full transforms, one half, and the permutations, which are gathers
    // and scatters at random positions.
    const double l = static_cast<double>(plan.p - 1);
    return 2.0 * mixed_cost(plan.p - 1) + mixed_cost((plan.p - 1) / 2) + 40.0 * l;
}

std::size_t rader_doubles(const RaderPlan& plan) { return layout(plan).total; }

double* rader_run(const RaderPlan& plan, const double* x, double* work) {
    const std::uint64_t p = plan.p, g = plan.generator;
    const std::size_t l = plan.p - 1, h = l / 2;
    const Layout lay = layout(plan);
    double* big0 = work;
    double* big1 = work + lay.big;
    double* twf = work + lay.twf;
    double* twh = work + lay.twh;
    mixed_twiddles(plan.full, twf);
    mixed_twiddles(plan.half, twh);

    // perm[d] = g^d mod p, stepped along up to kChains independent runs so
    // that the modular products do not form one long chain; every loop
    // below then reads it instead of recomputing the powers.
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(work + lay.perm);
    {
        const PowerStep step(g, p);
        std::size_t chains = kChains;
        while (l % chains != 0) chains /= 2;
        const std::size_t run = l / chains;
        std::uint64_t t[kChains];
        for (std::size_t c = 0; c < chains; ++c) t[c] = pow_mod(g, c * run, p);
        for (std::size_t i = 0; i < run; ++i) {
            for (std::size_t c = 0; c < chains; ++c) {
                perm[c * run + i] = static_cast<std::uint32_t>(t[c]);
                t[c] = step.next(t[c]);
            }
        }
    }

    // v[d] = W_p^(g^d) into big0, from the roots W_p^t, t <= h, in big1
    // (W_p^(p-t) is the conjugate of W_p^t).
    const double* roots = big1;
    unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(big1));
    for (std::size_t d = 0; d < l; ++d) {
        const std::uint64_t e = perm[d];
        if (e <= h) {
            big0[2 * d] = roots[2 * e];
            big0[2 * d + 1] = roots[2 * e + 1];
        } else {
            big0[2 * d] = roots[2 * (p - e)];
            big0[2 * d + 1] = -roots[2 * (p - e) + 1];
        }
    }
    double* vf = mixed_run(plan.full, twf, big0, big0, big1);
    double* spare = vf == big0 ? big1 : big0;

    // u[q] = x[g^-q] = x[g^(L-q)], real, into the upper half of spare; its
    // packed transform U runs between the two halves.
    double* upper = spare + 2 * (h + 1);
    upper[0] = x[perm[0]];
    for (std::size_t d = 1; d < l; ++d) upper[l - d] = x[perm[d]];
    const double x0 = x[0];
    double* uf = mixed_run(plan.half, twh, upper, upper, spare);
    double* table = uf == upper ? spare : upper;  // the other half
    unpack_roots(l, table);
    unpack_half_spectrum(uf, l, table);
    const double sum = x0 + uf[0];

    // The inverse transform as conj(forward(conj(U V))) / L; U[s] for s > h is
    // conj U[L - s].
    const double scale = 1.0 / static_cast<double>(l);
    for (std::size_t s = 0; s < l; ++s) {
        const bool low = s <= h;
        const std::size_t at = low ? s : l - s;
        const double ur = uf[2 * at];
        const double ui = low ? uf[2 * at + 1] : -uf[2 * at + 1];
        const double vr = vf[2 * s], vi = vf[2 * s + 1];
        vf[2 * s] = (ur * vr - ui * vi) * scale;
        vf[2 * s + 1] = -(ur * vi + ui * vr) * scale;
    }
    double* cf = mixed_run(plan.full, twf, vf, vf, spare);

    // X[g^a] = x[0] + conj(cf[a]) for the bins up to h.
    double* out = cf == big0 ? big1 : big0;
    out[0] = sum;
    out[1] = 0.0;
    for (std::size_t a = 0; a < l; ++a) {
        const std::uint64_t e = perm[a];
        if (e <= h) {
            out[2 * e] = x0 + cf[2 * a];
            out[2 * e + 1] = -cf[2 * a + 1];
        }
    }
    return out;
}

}  // namespace tarvex
