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

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Sizes, in doubles, of the pieces of the work memory: each part M + 2
// doubles, room for a sequence and for its transforms to alternate with; the
// roots W_M^k, k <= M/4, for the real transforms; the twiddles of the
// half-length transform; the powers g^d mod p as 32-bit values
// (generator_powers). For a group of q >= 2, also the q-th roots of unity
// with room for a q-point DFT, and that DFT's twiddles when it is a
// mixed-radix transform. 0 for all when too large for a size_t.
struct Layout {
    std::size_t part, table, tw, perm, roots;
};

// Twiddle doubles of the mixed-radix q-point DFTs of a group of q
// correlations of length p with the kernels k, or 0 when it takes direct sums.
std::size_t group_dft_doubles(const Kernels& k, std::size_t p, std::size_t q) {
    return q > 1 && mixed_group_dfts(k, p, q) ? mixed_plan(k, q).tw_doubles : 0;
}

// dft: group_dft_doubles of the group.
Layout layout(const RaderPlan& plan, std::size_t q, std::size_t dft) {
    Layout lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t m = plan.conv, group = q > 1 ? q : 0;
    const std::uint64_t part = align8(m + 2);
    const std::uint64_t table =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t perm =
        align8(static_cast<std::uint64_t>(kPowerChains * power_run((plan.p - 1) / 2) + 1) / 2);
    // With mixed-radix q-point DFTs, their twiddles after the roots.
    const std::uint64_t roots = align8(8 * group) + std::uint64_t{dft};
    // Every piece of a group, with its q + 2 parts and q p samples, must fit.
    const std::uint64_t most = (group + 2) * part + align8(group * plan.p + 2) + table +
                               plan.half.tw_doubles + perm + roots;
    if (most > SIZE_MAX / sizeof(double)) return lay;
    lay.part = static_cast<std::size_t>(part);
    lay.table = static_cast<std::size_t>(table);
    lay.tw = plan.half.tw_doubles;
    lay.perm = static_cast<std::size_t>(perm);
    lay.roots = static_cast<std::size_t>(roots);
    return lay;
}

// The tables every correlation reads, in that order from tables: the roots
// for the real transforms, the twiddles, the powers of g; made for the
// correlation length m.
struct Tables {
    const double* roots;
    double* tw;
    std::uint32_t* perm;
};

// The mean of x[0], x[step], ... below count, and whether it is at least a
// third of their root mean square.
struct Mean {
    double mean;
    bool offset;
};
Mean sampled_mean(const double* x, std::size_t count, std::size_t step) {
    // Two sums side by side: one running sum would wait on each addition.
    double s0 = 0.0, s1 = 0.0, q0 = 0.0, q1 = 0.0;
    std::size_t t = 0, taken = 0;
    for (; t + step < count; t += 2 * step, taken += 2) {
        s0 += x[t];
        s1 += x[t + step];
        q0 += x[t] * x[t];
        q1 += x[t + step] * x[t + step];
    }
    for (; t < count; t += step, ++taken) {
        s0 += x[t];
        q0 += x[t] * x[t];
    }
    const double n = static_cast<double>(taken);
    const double mean = (s0 + s1) / n;
    return {mean, 9.0 * mean * mean >= (q0 + q1) / n};
}

Tables prepare(const Kernels& k, const RaderPlan& plan, const Layout& lay, double* tables) {
    const std::size_t h = (plan.p - 1) / 2, m = plan.conv;
    double* roots = tables;
    double* tw = roots + lay.table;
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(tw + lay.tw);
    unpack_roots(k, m, roots);
    mixed_twiddles(k, plan.half, tw, roots, m, unpack_roots_count(m));
    k.generator_powers(plan.generator, plan.p, h, perm);
    return {roots, tw, perm};
}

}  // namespace

// A level near the mean of x[0 .. count-1] (count < 2^31) with at most 21
// significant bits, so that count times it is exact; 0 when the mean is not
// finite or is small beside the samples' spread (below a third of their root
// mean square, judged on every 17th sample of a long x; taking it off would
// gain little). The transforms here are of x - level, which has the same bins
// but bin 0, there less by count times the level: the correlations' rounding
// grows with the norm of what they correlate, of which an offset would make
// most. Any level near the mean serves; taking off the mean itself never
// makes that norm larger.
double level_of(const double* x, std::size_t count) {
    constexpr std::size_t kSampleStep = 17, kSampledMin = 1024;
    if (count >= kSampledMin && !sampled_mean(x, count, kSampleStep).offset) return 0.0;
    const Mean whole = sampled_mean(x, count, 1);
    double mu = whole.mean;
    if (!(std::fabs(mu) <= DBL_MAX) || !whole.offset) return 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &mu, sizeof bits);
    bits &= ~std::uint64_t{0xFFFFFFFF};
    std::memcpy(&mu, &bits, sizeof mu);
    return mu;
}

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
    if (lay.part == 0) return;
    doubles[full0] = doubles[full1] = lay.part;
    doubles[third] = plan.conv;
    doubles[table] = lay.table;
    doubles[twiddles] = lay.tw;
    doubles[powers] = lay.perm;
}

void GroupPieces::sizes(const Kernels& k, const RaderPlan& plan, std::size_t q,
                        std::size_t* doubles) {
    const Layout lay = layout(plan, q, group_dft_doubles(k, plan.p, q));
    for (int i = 0; i < count; ++i) doubles[i] = 0;
    if (lay.part == 0) return;
    const std::size_t n = q * plan.p;
    // The bins go over the last two parts when they fit there.
    const std::size_t bins = n + 2 <= 2 * lay.part ? 0 : align8(n + 2);
    doubles[parts] = (q + 2) * lay.part + bins;
    doubles[tables] = lay.table + lay.tw + lay.perm + lay.roots;
    doubles[samples] = n;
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
    const double level = level_of(x, plan.p);
    k.unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(spare));
    gather(x, plan.p, perm, spare, level, y, r);
    for (std::size_t j = l; j < m; ++j) {
        y[j] = 0.0;
        r[j] = r[j - l];
    }
    double* rf = k.run_mixed(plan.half, tw, r, r, spare);
    double* yf = k.run_mixed(plan.half, tw, y, y, rf == r ? spare : r);
    // X[0]: the sum of the x - level, x[0]'s and the y's, and p level (exact).
    const double x0 = x[0] - level;
    const double sum = (x0 + (yf[0] + yf[1])) + static_cast<double>(plan.p) * level;
    k.correlation_spectrum(yf, rf, m, roots, yf);
    const double* cf = k.run_mixed(plan.half, tw, yf, yf, rf);
    double* out = cf == pieces.at[RaderPieces::full0] ? pieces.at[RaderPieces::full1]
                                                      : pieces.at[RaderPieces::full0];
    scatter(cf, x0, sum, plan.p, perm, out);
    return out;
}

// The q sequences' y in the first q parts, r in the next, and one spare part
// that every transform alternates with. R stays where its transform ends;
// each y's spectrum step works in place, so that its inverse, taking the
// same passes, ends in the y's own part.
double* rader_group_run(const Kernels& k, const RaderPlan& plan, std::size_t q, const double* x,
                        const GroupPieces& pieces) {
    const std::size_t p = plan.p, l = p - 1, h = l / 2, m = plan.conv, n = q * p;
    const Layout lay = layout(plan, q, group_dft_doubles(k, p, q));
    const std::size_t part = lay.part;
    double* u = pieces.at[GroupPieces::samples];
    split_sequences(x, q, p, u);
    const Tables t = prepare(k, plan, lay, pieces.at[GroupPieces::tables]);
    double* w = pieces.at[GroupPieces::tables] + (lay.table + lay.tw + lay.perm);
    double* u0 = w + 6 * q;
    double* sum = w + 7 * q;
    // Of x - level, whose U_a[0] then carry no offset into their DFTs either.
    const double level = level_of(x, n);
    for (std::size_t a = 0; a < q; ++a) u0[a] = u[a * p] - level;
    // r and the first y from the roots W_p^t, t <= h, held in the spare
    // part meanwhile; r's transform serves every y.
    double* const parts = pieces.at[GroupPieces::parts];
    double* r = parts + q * part;
    double* spare = r + part;
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(spare));
    gather(u, p, t.perm, spare, level, parts, r);
    for (std::size_t j = l; j < m; ++j) {
        parts[j] = 0.0;
        r[j] = r[j - l];
    }
    const double* rf = k.run_mixed(plan.half, t.tw, r, r, spare);
    if (rf == spare) spare = r;
    for (std::size_t a = 0; a < q; ++a) {
        double* y = parts + a * part;
        if (a > 0) {
            gather_more(u + a * p, p, t.perm, level, y);
            for (std::size_t j = l; j < m; ++j) y[j] = 0.0;
        }
        double* yf = k.run_mixed(plan.half, t.tw, y, y, spare);
        sum[a] = u0[a] + yf[0] + yf[1];
        k.correlation_spectrum(yf, rf, m, t.roots, yf);
        const double* cf = k.run_mixed(plan.half, t.tw, yf, yf, yf == y ? spare : y);
        if (cf != y) std::memcpy(y, cf, m * sizeof(double));  // as the passes always end in y
    }
    k.unit_roots(q, q, reinterpret_cast<Complex*>(w));
    MixedPlan dft;
    double* dft_tw = w + 8 * q;
    const bool mixed = mixed_group_dfts(k, p, q);
    if (mixed) {
        mixed_plan(k, q, dft);
        mixed_twiddles(k, dft, dft_tw);
    }
    // R and the spare are spent: the bins over them when they fit.
    double* bins = n + 2 <= 2 * part ? parts + q * part : parts + (q + 2) * part;
    combine_sequences(k, parts, part, u0, sum, w, q, p, t.perm, mixed ? &dft : nullptr, dft_tw,
                      w + 2 * q, bins, bins + 2 * (n / 2));
    bins[0] += static_cast<double>(n) * level;  // exact, as level_of says
    return bins;
}

namespace {

// Where rader_group_in_outputs puts its pieces in spectrum (from skip, after
// the tables) and in its small room.
struct OutputsLayout {
    std::size_t skip, tables, qa, powers, small;
};

OutputsLayout outputs_layout(const Kernels& k, const RaderPlan& plan, std::size_t q,
                             const double* spectrum) {
    OutputsLayout o{};
    const Layout lay = layout(plan, q, group_dft_doubles(k, plan.p, q));
    if (lay.part == 0) return o;
    o.skip = line_skip(spectrum);
    o.tables = lay.table + lay.tw + lay.perm;
    if (o.skip + o.tables + 3 * lay.part > q * plan.p) return o;
    o.qa = align8(q);
    o.powers = align8((plan.p - 1) / 4 + 1);
    // u0, the sums, w, cur (4 q), the DFT's twiddles, the powers.
    o.small = 2 * o.qa + align8(2 * q) + align8(4 * q) + align8(group_dft_doubles(k, plan.p, q)) +
              o.powers;
    return o;
}

}  // namespace

std::size_t group_outputs_doubles(const Kernels& k, const RaderPlan& plan, std::size_t q,
                                  const double* spectrum) {
    return outputs_layout(k, plan, q, spectrum).small;
}

// The tables in spectrum, then one sequence's y, r and a spare part; the
// correlations' first p - 1 values, all that the combining step reads, in
// frequency a sequence after another as each is done; the sequences read
// from x itself. The small tables (u0, the sums, the q-th roots, the DFT's
// room and twiddles) are in small throughout, and the powers of g are
// copied there for the combining step, whose bins go over spectrum.
void rader_group_in_outputs(const Kernels& k, const RaderPlan& plan, std::size_t q, const double* x,
                            double* spectrum, double* frequency, double* small, double* top) {
    const std::size_t p = plan.p, l = p - 1, h = l / 2, m = plan.conv, n = q * p;
    const std::size_t dft = group_dft_doubles(k, p, q);
    const Layout lay = layout(plan, q, dft);
    const OutputsLayout o = outputs_layout(k, plan, q, spectrum);
    double* u0 = small;
    double* sum = u0 + o.qa;
    double* w = sum + o.qa;
    double* cur = w + align8(2 * q);
    double* dft_tw = cur + align8(4 * q);
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(dft_tw + align8(dft));

    double* base = spectrum + o.skip;
    const Tables t = prepare(k, plan, lay, base);
    const double level = level_of(x, n);
    for (std::size_t a = 0; a < q; ++a) u0[a] = x[p * a] - level;
    double* y = base + o.tables;
    double* r = y + lay.part;
    double* spare = r + lay.part;
    k.unit_roots(p, h + 1, reinterpret_cast<Complex*>(spare));
    gather_sequence(x, q, 0, p, t.perm, spare, level, y, r);
    for (std::size_t j = l; j < m; ++j) r[j] = r[j - l];
    const double* rf = k.run_mixed(plan.half, t.tw, r, r, spare);
    if (rf == spare) spare = r;
    for (std::size_t a = 0; a < q; ++a) {
        if (a > 0) gather_sequence(x, q, a, p, t.perm, nullptr, level, y, nullptr);
        for (std::size_t j = l; j < m; ++j) y[j] = 0.0;
        double* yf = k.run_mixed(plan.half, t.tw, y, y, spare);
        sum[a] = u0[a] + yf[0] + yf[1];
        k.correlation_spectrum(yf, rf, m, t.roots, yf);
        const double* cf = k.run_mixed(plan.half, t.tw, yf, yf, yf == y ? spare : y);
        std::memcpy(frequency + a * l, cf, l * sizeof(double));
    }
    std::memcpy(perm, t.perm, h * sizeof(std::uint32_t));
    k.unit_roots(q, q, reinterpret_cast<Complex*>(w));
    MixedPlan plan_q;
    const bool mixed = mixed_group_dfts(k, p, q);
    if (mixed) {
        mixed_plan(k, q, plan_q);
        mixed_twiddles(k, plan_q, dft_tw);
    }
    combine_sequences(k, frequency, l, u0, sum, w, q, p, perm, mixed ? &plan_q : nullptr, dft_tw,
                      cur, spectrum, top);
    spectrum[0] += static_cast<double>(n) * level;  // exact, as level_of says
}

}  // namespace tarvex
