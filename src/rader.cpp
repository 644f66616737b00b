// Rader's algorithm for real samples. With g a generator mod p and L = p - 1,
// every bin k = g^a and every sample j = g^b other than 0 is a power of g, so
//   X[g^a] = x[0] + c[a],   c[a] = sum_b x[g^b] W_p^(g^(a+b)),
// a cyclic correlation of length L. Since g^(a + L/2) = -g^a, the cosines of
// the angles 2 pi g^d / p repeat after H = L/2 steps and the sines change
// sign, so with y[b] = x[g^b] and r[d] = cos(2 pi g^d / p) - sin(2 pi g^d / p),
// the real correlation c'[a] = sum_b y[b] r[a + b] gives
//   Re c[a] = (c'[a] + c'[a+H]) / 2,   Im c[a] = (c'[a] - c'[a+H]) / 2.
// c' costs three real transforms (each a complex one of half the length),
// three fifths of the work of correlating with the complex roots themselves.
// y and r are transformed apart, so that neither one's rounding swamps the
// other when their sizes differ. And since X[p - k] is conj X[k], c[a] for
// a < H gives every bin up to (p-1)/2.
//
// When L has no radix passes the correlation is done at a smooth length
// M >= 2L - 1, with y padded by zeros and r repeated, so that no index a + b
// wraps.
//
// A length n = q p with q prime to p is q such correlations against the same
// r, which share its transform, the powers of g and the tables: 2q + 1
// half-length transforms. For 2p that is five where one padded complex
// transform of length p would take three of at least 2p points.
#include "rader.h"

#include "align.h"
#include "bluestein.h"
#include "cost_model.h"
#include "kernels.h"
#include "mixed_radix.h"
#include "number_theory.h"
#include "prime_factor_map.h"
#include "rader_permute.h"
#include "real_pack.h"

namespace tarvex {

namespace {

// Offsets, in doubles, of the parts of the work block: for each of q sequences
// (1 for a prime length) its y and room for its transforms to alternate with,
// each part M + 2 doubles, and the same for r; the roots W_M^k, k <= M/4, for
// the real transforms; the twiddles of the half-length transform; the powers
// g^d mod p as 32-bit values (generator_powers). For q >= 2, also the q
// sequences u_a, later the bins; and the q-th roots of unity with room for a
// q-point DFT, and that DFT's twiddles when it is a mixed-radix transform.
struct Layout {
    std::size_t part, table, tw, perm, samples, roots, total;
};

// Twiddle doubles of the mixed-radix q-point DFTs of a group of q
// correlations of length p with the kernels k, or 0 when it takes direct sums.
std::size_t group_dft_doubles(const Kernels& k, std::size_t p, std::size_t q) {
    return q > 1 && mixed_group_dfts(p, q) ? mixed_plan(k, q).tw_doubles : 0;
}

// dft: group_dft_doubles of the group.
Layout layout(const RaderPlan& plan, std::size_t q, std::size_t dft) {
    Layout lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t m = plan.conv, p = plan.p, group = q > 1 ? q : 0;
    const std::uint64_t part = align8(m + 2);
    const std::uint64_t table =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t perm =
        align8(static_cast<std::uint64_t>(kPowerChains * power_run((plan.p - 1) / 2) + 1) / 2);
    const std::uint64_t parts = 2 * (group != 0 ? group : 1) + 2;
    const std::uint64_t samples = group != 0 ? align8(group * p + 2) : 0;
    // With mixed-radix q-point DFTs, their twiddles after the roots.
    const std::uint64_t roots = align8(8 * group) + std::uint64_t{dft};
    const std::uint64_t total =
        parts * part + table + plan.half.tw_doubles + perm + samples + roots;
    if (total > SIZE_MAX / sizeof(double)) return lay;
    lay.part = static_cast<std::size_t>(part);
    lay.table = static_cast<std::size_t>(parts * part);
    lay.tw = lay.table + static_cast<std::size_t>(table);
    lay.perm = lay.tw + plan.half.tw_doubles;
    lay.samples = lay.perm + static_cast<std::size_t>(perm);
    lay.roots = lay.samples + static_cast<std::size_t>(samples);
    lay.total = static_cast<std::size_t>(total);
    return lay;
}

// The parts of work, and the tables every correlation reads: the roots for the
// real transforms, the twiddles, the powers of g and r, with the first
// sequence's y from x.
struct Tables {
    double* part;  // part i at part + i stride
    std::size_t stride;
    double* r;
    const double* roots;
    double* tw;
    const std::uint32_t* perm;
};

Tables prepare(const Kernels& k, const RaderPlan& plan, const Layout& lay, std::size_t q,
               const double* x, double* work) {
    const std::size_t l = plan.p - 1, h = l / 2, m = plan.conv;
    Tables t{};
    t.part = work;
    t.stride = lay.part;
    t.r = work + 2 * q * lay.part;
    double* roots = work + lay.table;
    double* tw = work + lay.tw;
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(work + lay.perm);
    unpack_roots(k, m, roots);
    mixed_twiddles(k, plan.half, tw, roots, m, unpack_roots_count(m));
    k.generator_powers(plan.generator, plan.p, h, perm);
    // y and r from the roots W_p^t, t <= h, held in y's spare part meanwhile.
    double* y = t.part;
    double* r = t.r;
    double* spare = t.part + t.stride;
    k.unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(spare));
    gather(x, plan.p, perm, spare, y, r);
    for (std::size_t j = l; j < m; ++j) {
        y[j] = 0.0;
        r[j] = r[j - l];
    }
    t.roots = roots;
    t.tw = tw;
    t.perm = perm;
    return t;
}

}  // namespace

bool rader_applies(std::size_t p) { return p >= 3 && p % 2 == 1 && is_prime(p); }

std::size_t correlation_length(std::size_t p) {
    const std::size_t l = p - 1;
    // Half of p - 1 is the length of its transforms: with a factor above 47
    // its one long pass runs a column at a time, and loses to padding.
    if (mixed_supported(l, kMaxListedTwiddles)) return l;
    return l > (SIZE_MAX - 1) / 2 ? 0 : smooth_length(2 * l - 1);
}

RaderPlan rader_plan(const Kernels& k, std::size_t p) {
    RaderPlan plan;
    plan.p = p;
    plan.generator = smallest_generator(p);
    plan.conv = correlation_length(p);
    if (plan.conv != 0) plan.half = mixed_plan(k, plan.conv / 2);
    return plan;
}

std::size_t rader_group_prime(std::size_t n) {
    PrimePower f[kMaxPrimeFactors];
    const int count = prime_factors(n, f);
    if (count == 0) return 0;
    const PrimePower largest = f[count - 1];
    return largest.prime % 2 == 1 && largest.prime >= 3 && largest.exponent == 1 &&
                   largest.prime < n
               ? static_cast<std::size_t>(largest.prime)
               : 0;
}

void RaderPieces::sizes(const RaderPlan& plan, std::size_t* doubles) {
    const Layout lay = layout(plan, 1, 0);
    for (int i = 0; i < count; ++i) doubles[i] = 0;
    if (lay.total == 0) return;
    doubles[full0] = doubles[full1] = lay.part;
    doubles[third] = plan.conv;
    doubles[table] = lay.tw - lay.table;
    doubles[twiddles] = plan.half.tw_doubles;
    doubles[powers] = lay.samples - lay.perm;
}

std::size_t rader_group_doubles(const Kernels& k, const RaderPlan& plan, std::size_t q) {
    return layout(plan, q, group_dft_doubles(k, plan.p, q)).total;
}

// As prepare does for the group, in pieces: y in the first full part, r in
// the third, the roots W_p^t meanwhile in the second. r is transformed
// first, with the second part, then y with whichever part r left free; the
// spectrum step works in place of Y, and its inverse alternates with R's
// part. The bins go to a full part that the inverse left free.
double* rader_run(const Kernels& k, const RaderPlan& plan, const double* x,
                  const RaderPieces& pieces) {
    const std::size_t l = plan.p - 1, h = l / 2, m = plan.conv;
    double* y = pieces.at[RaderPieces::full0];
    double* spare = pieces.at[RaderPieces::full1];
    double* r = pieces.at[RaderPieces::third];
    double* roots = pieces.at[RaderPieces::table];
    double* tw = pieces.at[RaderPieces::twiddles];
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(pieces.at[RaderPieces::powers]);
    unpack_roots(k, m, roots);
    mixed_twiddles(k, plan.half, tw, roots, m, unpack_roots_count(m));
    k.generator_powers(plan.generator, plan.p, h, perm);
    k.unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(spare));
    gather(x, plan.p, perm, spare, y, r);
    for (std::size_t j = l; j < m; ++j) {
        y[j] = 0.0;
        r[j] = r[j - l];
    }
    double* rf = k.run_mixed(plan.half, tw, r, r, spare);
    double* yf = k.run_mixed(plan.half, tw, y, y, rf == r ? spare : r);
    const double sum = yf[0] + yf[1];  // Y[0], the sum of the y
    k.correlation_spectrum(yf, rf, m, roots, yf);
    const double* cf = k.run_mixed(plan.half, tw, yf, yf, rf);
    double* out = cf == pieces.at[RaderPieces::full0] ? pieces.at[RaderPieces::full1]
                                                      : pieces.at[RaderPieces::full0];
    scatter(cf, x[0], x[0] + sum, plan.p, perm, out);
    return out;
}

double* rader_group_run(const Kernels& k, const RaderPlan& plan, std::size_t q, const double* x,
                        double* work) {
    const std::size_t p = plan.p, l = p - 1, m = plan.conv;
    const Layout lay = layout(plan, q, group_dft_doubles(k, p, q));
    double* u = work + lay.samples;
    split_sequences(x, q, p, u);
    double* w = work + lay.roots;
    double* u0 = w + 6 * q;
    double* sum = w + 7 * q;
    for (std::size_t a = 0; a < q; ++a) u0[a] = u[a * p];
    // r and the first y come with the tables; r's transform serves every y.
    const Tables t = prepare(k, plan, lay, q, u, work);
    const double* rf = k.run_mixed(plan.half, t.tw, t.r, t.r, t.r + t.stride);
    // Each sequence in its two parts; all take the same passes, so each
    // one's correlation ends at the same place in them.
    const double* c0 = nullptr;
    for (std::size_t a = 0; a < q; ++a) {
        double* y = t.part + 2 * a * t.stride;
        if (a > 0) {
            gather_more(u + a * p, p, t.perm, y);
            for (std::size_t j = l; j < m; ++j) y[j] = 0.0;
        }
        double* yf = k.run_mixed(plan.half, t.tw, y, y, y + t.stride);
        sum[a] = u0[a] + yf[0] + yf[1];
        double* pf = yf == y ? y + t.stride : y;
        k.correlation_spectrum(yf, rf, m, t.roots, pf);
        const double* cf = k.run_mixed(plan.half, t.tw, pf, pf, yf);
        if (a == 0) c0 = cf;
    }
    k.unit_roots(q, q, reinterpret_cast<Complex*>(w));
    MixedPlan dft;
    double* dft_tw = w + 8 * q;
    const bool mixed = mixed_group_dfts(p, q);
    if (mixed) {
        mixed_plan(k, q, dft);
        mixed_twiddles(k, dft, dft_tw);
    }
    combine_sequences(k, c0, 2 * t.stride, u0, sum, w, q, p, t.perm, mixed ? &dft : nullptr, dft_tw,
                      w + 2 * q, u);
    return u;  // the u_a are spent
}

}  // namespace tarvex
