// Rader's algorithm for real samples. With g a generator mod p and L = p - 1,
// every bin k = g^a and every sample j = g^b other than 0 is a power of g, so
//   X[g^a] = x[0] + c[a],   c[a] = sum_b x[g^b] W_p^(g^(a+b)),
// a cyclic correlation of length L. Since g^(a + L/2) = -g^a, the cosines of
// the angles 2 pi g^d / p repeat after H = L/2 steps and the sines change
// sign, so with y[b] = x[g^b] and r[d] = cos(2 pi g^d / p) - sin(2 pi g^d / p),
// the real correlation q[a] = sum_b y[b] r[a + b] gives
//   Re c[a] = (q[a] + q[a+H]) / 2,   Im c[a] = (q[a] - q[a+H]) / 2.
// q costs three real transforms (each a complex one of half the length), three
// fifths of the work of correlating with the complex roots themselves. y and
// r are transformed apart, so that neither one's rounding swamps the other
// when their sizes differ. And since X[p - k] is conj X[k], c[a] for a < H
// gives every bin up to (p-1)/2.
//
// When L has no radix passes the correlation is done at a smooth length
// M >= 2L - 1, with y padded by zeros and r repeated, so that no index a + b
// wraps.
//
// Length 2p splits with no twiddles (the prime-factor map for the coprime 2
// and p): with u[b] = x[2b] and v[b] = x[(p + 2b) mod 2p],
//   X[k] = U[k mod p] + (-1)^k V[k mod p],
// and U and V are two correlations against the same r, which share its
// transform, the powers of g and the tables: five half-length transforms
// where one padded complex transform of length p would take three of at least
// 2p points.
#include "rader.h"

#include "bluestein.h"
#include "cpu.h"
#include "rader_kernel.h"
#include "real_dft.h"
#include "real_pack.h"
#include "simd_sse2.h"
#include "trig.h"

namespace tarvex {

namespace {

constexpr std::size_t kChains = 32;

std::uint64_t align8(std::uint64_t doubles) {
    return (doubles + 7) & ~static_cast<std::uint64_t>(7);
}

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
    if (p % 2 == 0) return p == 2;
    for (std::uint64_t d = 3; d * d <= p; d += 2) {
        if (p % d == 0) return false;
    }
    return true;
}

// The smallest generator: g^(L/f) != 1 for every prime f dividing L.
std::uint64_t generator(std::uint64_t p) {
    const std::uint64_t l = p - 1;
    std::uint64_t factors[16];  // the distinct primes of l: at most 15 below 2^64
    int count = 0;
    std::uint64_t rest = l;
    for (std::uint64_t f = 2; f * f <= rest; ++f) {
        if (rest % f != 0) continue;
        factors[count++] = f;
        while (rest % f == 0) rest /= f;
    }
    if (rest > 1) factors[count++] = rest;
    for (std::uint64_t g = 2;; ++g) {
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) ok = pow_mod(g, l / factors[i], p) != 1;
        if (ok) return g;
    }
}

// Parts of M + 2 doubles: y and r, and room for each one's transform to
// alternate with (six for a pair: u's y, v's y, r); the roots W_M^k, k <= M/4,
// for the real transforms; the twiddles of the half-length transform; the
// powers g^d mod p, d < H, as 32-bit values, in kChains runs of equal length
// (the last padded); and for a pair, 2p + 2 doubles that hold u and v and
// then the bins.
struct Layout {
    std::size_t part, table, tw, perm, samples, total;
};

// The length of each run: a multiple of 4, written four steps at a time, and
// an odd one, so that the runs' stores, a run apart, do not all fall in one
// set of the cache as they would at a power of two.
std::size_t chain_run(std::size_t h) {
    return (((h + kChains - 1) / kChains + 3) & ~std::size_t{3}) | 4;
}

Layout layout(const RaderPlan& plan, bool pair) {
    Layout lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t m = plan.conv;
    const std::uint64_t parts = pair ? 6 : 4;
    const std::uint64_t part = align8(m + 2);
    const std::uint64_t table =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t perm = align8((kChains * chain_run((plan.p - 1) / 2) + 1) / 2);
    const std::uint64_t samples = pair ? align8(2 * static_cast<std::uint64_t>(plan.p) + 2) : 0;
    const std::uint64_t total = parts * part + table + plan.half.tw_doubles + perm + samples;
    if (total > SIZE_MAX / sizeof(double)) return lay;
    lay.part = static_cast<std::size_t>(part);
    lay.table = static_cast<std::size_t>(parts * part);
    lay.tw = lay.table + static_cast<std::size_t>(table);
    lay.perm = lay.tw + plan.half.tw_doubles;
    lay.samples = lay.perm + static_cast<std::size_t>(perm);
    lay.total = static_cast<std::size_t>(total);
    return lay;
}

// perm[d] = g^d mod p for d < h, stepped along kChains independent runs so
// that the modular products do not form one long chain. The steps t -> t g
// mod p are exact in doubles, two runs to a register, without a division and
// without branches (which way a correction goes follows no pattern): g is
// small (the smallest generator), so t g < 2^53, and its quotient by p,
// rounded to an integer with the usual 2^52 trick, is off by at most one
// under any rounding mode.
void powers(std::uint64_t g, std::uint64_t p, std::size_t h, std::uint32_t* perm) {
    const __m128d gd = _mm_set1_pd(static_cast<double>(g));
    const __m128d pd = _mm_set1_pd(static_cast<double>(p));
    const __m128d inv = _mm_set1_pd(1.0 / static_cast<double>(p));
    const __m128d big = _mm_set1_pd(0x1p52), zero = _mm_setzero_pd();
    const auto step = [&](__m128d t) {
        const __m128d v = _mm_mul_pd(t, gd);
        const __m128d q = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(v, inv), big), big);
        __m128d r = _mm_sub_pd(v, _mm_mul_pd(q, pd));
        r = _mm_add_pd(r, _mm_and_pd(_mm_cmplt_pd(r, zero), pd));
        return _mm_sub_pd(r, _mm_and_pd(_mm_cmpge_pd(r, pd), pd));
    };
    const std::size_t run = chain_run(h);
    // The runs start at G^c, G = g^run: one product each, where a power of
    // its own for every run would cost a chain of divisions.
    __m128d t[kChains / 2];  // runs c and c + 1 in one register
    const std::uint64_t jump = pow_mod(g, run, p);
    std::uint64_t start = 1;
    for (std::size_t c = 0; c < kChains; c += 2) {
        const std::uint64_t next = start * jump % p;
        t[c / 2] = _mm_set_pd(static_cast<double>(next), static_cast<double>(start));
        start = next * jump % p;
    }
    for (std::size_t i = 0; i < run; i += 4) {
        // Four steps of every run, each step across all runs so that their
        // chains overlap; then four consecutive values of each run at once.
        __m128i s[4][kChains / 2];
        for (auto& row : s) {
            for (std::size_t v = 0; v < kChains / 2; ++v) {
                row[v] = _mm_cvttpd_epi32(t[v]);
                t[v] = step(t[v]);
            }
        }
        for (std::size_t c = 0; c < kChains; c += 2) {
            const __m128i s01 = _mm_unpacklo_epi32(s[0][c / 2], s[1][c / 2]);
            const __m128i s23 = _mm_unpacklo_epi32(s[2][c / 2], s[3][c / 2]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(perm + c * run + i),
                             _mm_unpacklo_epi64(s01, s23));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(perm + (c + 1) * run + i),
                             _mm_unpackhi_epi64(s01, s23));
        }
    }
}

// Of the pair e, p - e (0 < e < p), the one at most (p-1)/2, and 1 when that
// is p - e; arithmetic rather than a branch, since which one it is follows no
// pattern along the powers of g.
struct Folded {
    std::size_t t, flip;
};
Folded fold(std::size_t e, std::size_t p) {
    const std::size_t flip = static_cast<std::size_t>(2 * e > p);
    return {e + flip * (p - 2 * e), flip};
}

// y[d] = x[e] and y[d+h] = x[p - e] for e = perm[d] = g^d, and r at the same
// places, from roots[t] = W_p^t for t <= h: e and p - e share the cosine and
// negate the sine.
void gather(const double* x, std::size_t p, const std::uint32_t* perm, const double* roots,
            double* y, double* r) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {1.0, -1.0};
    for (std::size_t d = 0; d < h; ++d) {
        const std::size_t e = perm[d];
        const Folded at = fold(e, p);
        const double c = roots[2 * at.t], s = -roots[2 * at.t + 1] * sign[at.flip];
        y[d] = x[e];
        y[d + h] = x[p - e];
        r[d] = c - s;
        r[d + h] = c + s;
    }
}

// The bins from qf = q[2j]/2 and -q[2j+1]/2: X[t] for t = min(g^a, p - g^a),
// a < h, with the conjugate when g^a is the larger; X[0] = sum.
void scatter(const double* qf, double x0, double sum, std::size_t p, const std::uint32_t* perm,
             double* out) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {1.0, -1.0};
    out[0] = sum;
    out[1] = 0.0;
    for (std::size_t a = 0; a < h; ++a) {
        const double qa = qf[a] * sign[a & 1], qb = qf[a + h] * sign[(a + h) & 1];
        const Folded at = fold(perm[a], p);
        out[2 * at.t] = x0 + (qa + qb);
        out[2 * at.t + 1] = (qa - qb) * sign[at.flip];
    }
}

// The y of a second sequence, at the places gather puts the first's.
void gather_more(const double* x, std::size_t p, const std::uint32_t* perm, double* y) {
    const std::size_t h = (p - 1) / 2;
    for (std::size_t d = 0; d < h; ++d) {
        const std::size_t e = perm[d];
        y[d] = x[e];
        y[d + h] = x[p - e];
    }
}

// The bins X[0 .. p] of length 2p from the correlations qu and qv of u and v
// (as scatter takes them): with U[t] and V[t] for t = min(g^a, p - g^a),
// X[t] = U[t] + (-1)^t V[t] and X[p - t] = conj(U[t] - (-1)^t V[t]), since
// p - t has the other parity and U[p - t] = conj U[t].
void scatter_pair(const double* qu, const double* qv, double u0, double v0, double sum_u,
                  double sum_v, std::size_t p, const std::uint32_t* perm, double* out) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {1.0, -1.0};
    out[0] = sum_u + sum_v;
    out[1] = 0.0;
    out[2 * p] = sum_u - sum_v;
    out[2 * p + 1] = 0.0;
    for (std::size_t a = 0; a < h; ++a) {
        const double alt = sign[a & 1], rest = sign[(a + h) & 1];
        const double ua = qu[a] * alt, ub = qu[a + h] * rest;
        const double va = qv[a] * alt, vb = qv[a + h] * rest;
        const Folded at = fold(perm[a], p);
        const double flip = sign[at.flip], parity = sign[at.t & 1];
        const double ure = u0 + (ua + ub), uim = (ua - ub) * flip;
        const double vre = (v0 + (va + vb)) * parity, vim = (va - vb) * flip * parity;
        out[2 * at.t] = ure + vre;
        out[2 * at.t + 1] = uim + vim;
        out[2 * (p - at.t)] = ure - vre;
        out[2 * (p - at.t) + 1] = vim - uim;
    }
}

// The parts of work, and the tables every correlation reads: the roots for the
// real transforms, the twiddles, the powers of g and r, with the first
// sequence's y from x.
struct Prepared {
    double* part[6];
    const double* table;
    const double* tw;
    const std::uint32_t* perm;
};

Prepared prepare(const RaderPlan& plan, const Layout& lay, const double* x, double* work) {
    const std::size_t l = plan.p - 1, h = l / 2, m = plan.conv;
    Prepared at{};
    for (std::size_t i = 0; i < 6; ++i) at.part[i] = work + i * lay.part;
    double* table = work + lay.table;
    double* tw = work + lay.tw;
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(work + lay.perm);
    unpack_roots(m, table);
    mixed_twiddles(plan.half, tw, table, m, unpack_roots_count(m));
    powers(plan.generator, plan.p, h, perm);
    // y and r from the roots W_p^t, t <= h, held in y's spare part meanwhile.
    double* y = at.part[0];
    double* r = at.part[2];
    unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(at.part[1]));
    gather(x, plan.p, perm, at.part[1], y, r);
    for (std::size_t j = l; j < m; ++j) {
        y[j] = 0.0;
        r[j] = r[j - l];
    }
    at.table = table;
    at.tw = tw;
    at.perm = perm;
    return at;
}

// The spectrum of the correlation of the transform yf with rf, into spare.
void correlate(const double* yf, const double* rf, std::size_t m, const double* table,
               double* spare) {
    if (active_isa() == Isa::avx2_fma)
        correlation_spectrum_avx2(yf, rf, m, table, spare);
    else
        correlation_spectrum_baseline(yf, rf, m, table, spare);
}

}  // namespace

void correlation_spectrum_baseline(const double* yz, const double* rz, std::size_t m,
                                   const double* w, double* out) {
    correlation_spectrum<Sse2>(yz, rz, m, w, out);
}

bool rader_applies(std::size_t p) { return p >= 3 && p % 2 == 1 && is_prime(p); }

RaderPlan rader_plan(std::size_t p) {
    RaderPlan plan;
    plan.p = p;
    plan.generator = generator(p);
    const std::size_t l = p - 1;
    if (mixed_supported(l)) {
        plan.conv = l;
    } else {
        if (l > (SIZE_MAX - 1) / 2) return plan;
        plan.conv = smooth_length(2 * l - 1);
    }
    if (plan.conv != 0) plan.half = mixed_plan(plan.conv / 2);
    return plan;
}

double rader_cost(const RaderPlan& plan) {
    if (plan.conv == 0) return 1e300;
    // Three half-length transforms, the O(M) products, and the gathers and
    // scatters at random positions of the permutation.
    const double m = static_cast<double>(plan.conv);
    return 3.0 * mixed_cost(plan.conv / 2) + 15.0 * m + 40.0 * static_cast<double>(plan.p);
}

double rader_pair_cost(const RaderPlan& plan) {
    if (plan.conv == 0) return 1e300;
    // Five half-length transforms, two sets of products, and the gathers
    // and scatters of two sequences, with the tables paid once.
    const double m = static_cast<double>(plan.conv);
    return 5.0 * mixed_cost(plan.conv / 2) + 25.0 * m + 60.0 * static_cast<double>(plan.p);
}

std::size_t rader_doubles(const RaderPlan& plan) { return layout(plan, false).total; }

std::size_t rader_pair_doubles(const RaderPlan& plan) { return layout(plan, true).total; }

double* rader_run(const RaderPlan& plan, const double* x, double* work) {
    const std::size_t m = plan.conv;
    const Prepared at = prepare(plan, layout(plan, false), x, work);
    double* y = at.part[0];
    double* r = at.part[2];
    double* yf = mixed_run(plan.half, at.tw, y, y, at.part[1]);
    const double sum = yf[0] + yf[1];  // Y[0], the sum of the y
    double* rf = mixed_run(plan.half, at.tw, r, r, at.part[3]);
    // The spectrum into the part the transform of y left free, and its
    // inverse alternating with the spent transform of r.
    double* pf = yf == y ? at.part[1] : y;
    correlate(yf, rf, m, at.table, pf);
    const double* qf = mixed_run(plan.half, at.tw, pf, pf, rf);

    double* out = yf;  // Y is spent
    scatter(qf, x[0], x[0] + sum, plan.p, at.perm, out);
    return out;
}

double* rader_pair_run(const RaderPlan& plan, const double* x, double* work) {
    const std::size_t p = plan.p, m = plan.conv;
    const Layout lay = layout(plan, true);
    double* u = work + lay.samples;
    double* v = u + p;
    for (std::size_t b = 0; b < p; ++b) u[b] = x[2 * b];
    for (std::size_t b = 0; 2 * b < p; ++b) v[b] = x[p + 2 * b];
    for (std::size_t b = (p + 1) / 2; b < p; ++b) v[b] = x[2 * b - p];
    const Prepared at = prepare(plan, lay, u, work);
    double* yu = at.part[0];
    double* r = at.part[2];
    double* yv = at.part[4];
    gather_more(v, p, at.perm, yv);
    for (std::size_t j = p - 1; j < m; ++j) yv[j] = 0.0;

    double* uf = mixed_run(plan.half, at.tw, yu, yu, at.part[1]);
    const double sum_u = u[0] + uf[0] + uf[1];
    double* vf = mixed_run(plan.half, at.tw, yv, yv, at.part[5]);
    const double sum_v = v[0] + vf[0] + vf[1];
    const double* rf = mixed_run(plan.half, at.tw, r, r, at.part[3]);
    double* pu = uf == yu ? at.part[1] : yu;
    double* pv = vf == yv ? at.part[5] : yv;
    correlate(uf, rf, m, at.table, pu);
    correlate(vf, rf, m, at.table, pv);
    // Each inverse alternates with its sequence's spent transform.
    const double* qu = mixed_run(plan.half, at.tw, pu, pu, uf);
    const double* qv = mixed_run(plan.half, at.tw, pv, pv, vf);

    const double u0 = u[0], v0 = v[0];
    scatter_pair(qu, qv, u0, v0, sum_u, sum_v, p, at.perm, u);  // u and v are spent
    return u;
}

}  // namespace tarvex
