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
// A length n = q p with q prime to p splits with no twiddles (the
// prime-factor map): with u_a[b] = x[(p a + q b) mod n] for a < q,
//   X[k] = sum_a W_q^(a k) U_a[k mod p],
// a q-point DFT across the U_a at each bin of length p. The U_a are q
// correlations against the same r, which share its transform, the powers of g
// and the tables: 2q + 1 half-length transforms. For 2p that is five where
// one padded complex transform of length p would take three of at least 2p
// points.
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

// Parts of M + 2 doubles: for each of q sequences (1 for a prime length) its
// y and room for its transforms to alternate with, and the same for r; the
// roots W_M^k, k <= M/4, for the real transforms; the twiddles of the
// half-length transform; the powers g^d mod p, d < H, as 32-bit values, in
// kChains runs of equal length (the last padded). For q >= 2, also the q
// sequences u_a, later the bins; and the q-th roots of unity with room for a
// q-point DFT.
struct Layout {
    std::size_t part, table, tw, perm, samples, roots, total;
};

// The length of each run: a multiple of 4, written four steps at a time, and
// an odd one, so that the runs' stores, a run apart, do not all fall in one
// set of the cache as they would at a power of two.
std::size_t chain_run(std::size_t h) {
    return (((h + kChains - 1) / kChains + 3) & ~std::size_t{3}) | 4;
}

Layout layout(const RaderPlan& plan, std::size_t q) {
    Layout lay{};
    if (plan.conv == 0) return lay;
    const std::uint64_t m = plan.conv, p = plan.p, group = q > 1 ? q : 0;
    const std::uint64_t part = align8(m + 2);
    const std::uint64_t table =
        align8(2 * static_cast<std::uint64_t>(unpack_roots_count(plan.conv)));
    const std::uint64_t perm = align8((kChains * chain_run((plan.p - 1) / 2) + 1) / 2);
    const std::uint64_t parts = 2 * (group != 0 ? group : 1) + 2;
    const std::uint64_t samples = group != 0 ? align8(group * p + 2) : 0;
    const std::uint64_t roots = align8(8 * group);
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

// From kPrefetchMin up, x and the roots lie beyond the L2 cache and each
// step of the gather waits on three loads at places that follow no pattern;
// asking for them kAhead steps early overlaps those waits.
constexpr std::size_t kAhead = 48;
constexpr std::size_t kPrefetchMin = 1 << 19;

// y[d] = x[e] and y[d+h] = x[p - e] for e = perm[d] = g^d, and r at the same
// places, from roots[t] = W_p^t for t <= h: e and p - e share the cosine and
// negate the sine.
void gather(const double* x, std::size_t p, const std::uint32_t* perm, const double* roots,
            double* y, double* r) {
    const std::size_t h = (p - 1) / 2;
    const double sign[2] = {1.0, -1.0};
    const bool far = p >= kPrefetchMin;
    for (std::size_t d = 0; d < h; ++d) {
        if (far && d + kAhead < h) {
            const std::size_t f = perm[d + kAhead];
            __builtin_prefetch(x + f);
            __builtin_prefetch(x + (p - f));
            __builtin_prefetch(roots + 2 * fold(f, p).t);
        }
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

// t mod q by a product with 1/q, which is off by at most one, put right
// without a branch.
std::size_t residue(std::size_t t, std::size_t q, double inv) {
    const std::size_t d = static_cast<std::size_t>(static_cast<double>(t) * inv);
    std::size_t r = t - d * q;  // in (-q, 2q), modulo 2^64
    r += q & (0 - (r >> (sizeof(r) * 8 - 1)));
    return r >= q ? r - q : r;
}

// The bins X[0 .. n/2] of length n = q p from the correlations q_a of the
// u_a, a < q, at qf + a stride (as scatter takes them), with u0[a] = u_a[0],
// sum[a] = U_a[0] and w[c] = W_q^c. At t = min(g^i, p - g^i) the U_a[t]
// follow as in scatter, and X[k] for k = t + p j, j < q, is
//   sum_a W_q^(p j a) (W_q^(t a) U_a[t]),
// and with it, as X is conjugate symmetric, X[n - k]: between them every bin
// up to n/2. Which of k and n - k that is follows no pattern, so it is chosen
// without a branch. cur holds q values. Q is q when known at compile time
// (2, the common case, which then unrolls and stays in registers), else 0.
template <std::size_t Q>
void combine(const double* qf, std::size_t stride, const double* u0, const double* sum,
             const double* w, std::size_t group, std::size_t p, const std::uint32_t* perm,
             double* cur_q, double* out) {
    const std::size_t q = Q != 0 ? Q : group;
    double local[Q != 0 ? 2 * Q : 1];
    double* cur = Q != 0 ? local : cur_q;
    const std::size_t n = q * p, h = (p - 1) / 2, half = n / 2, pq = p % q;
    const double inv = 1.0 / static_cast<double>(q);
    const double sign[2] = {1.0, -1.0};
    const auto emit = [&](std::size_t t) {
        if constexpr (Q == 2) {
            // k = t and t + p, of which the second folds to p - t: with
            // s = (-1)^t, X[t] = U_0 + s U_1 and X[p - t] = conj(U_0 - s U_1).
            const double s = sign[t & 1];
            const double re = cur[2] * s, im = cur[3] * s;
            out[2 * t] = cur[0] + re;
            out[2 * t + 1] = cur[1] + im;
            out[2 * (p - t)] = cur[0] - re;
            out[2 * (p - t) + 1] = im - cur[1];
            return;
        }
        const std::size_t ct = residue(t, q, inv);
        for (std::size_t a = 1, c = ct; a < q; ++a, c = c + ct >= q ? c + ct - q : c + ct) {
            const double re = cur[2 * a], im = cur[2 * a + 1];
            cur[2 * a] = re * w[2 * c] - im * w[2 * c + 1];
            cur[2 * a + 1] = re * w[2 * c + 1] + im * w[2 * c];
        }
        std::size_t k = t, step = 0;  // step = p j mod q
        for (std::size_t j = 0; j < q;
             ++j, k += p, step = step + pq >= q ? step + pq - q : step + pq) {
            double re = cur[0], im = cur[1];
            for (std::size_t a = 1, c = step; a < q;
                 ++a, c = c + step >= q ? c + step - q : c + step) {
                re += cur[2 * a] * w[2 * c] - cur[2 * a + 1] * w[2 * c + 1];
                im += cur[2 * a] * w[2 * c + 1] + cur[2 * a + 1] * w[2 * c];
            }
            const std::size_t flip = static_cast<std::size_t>(k > half);
            const std::size_t at = k + flip * (n - 2 * k);
            out[2 * at] = re;
            out[2 * at + 1] = im * sign[flip];
        }
    };
    for (std::size_t a = 0; a < q; ++a) {
        cur[2 * a] = sum[a];
        cur[2 * a + 1] = 0.0;
    }
    emit(0);
    for (std::size_t i = 0; i < h; ++i) {
        const double alt = sign[i & 1], rest = sign[(i + h) & 1];
        const Folded at = fold(perm[i], p);
        for (std::size_t a = 0; a < q; ++a) {
            const double qa = qf[a * stride + i] * alt, qb = qf[a * stride + i + h] * rest;
            cur[2 * a] = u0[a] + (qa + qb);
            cur[2 * a + 1] = (qa - qb) * sign[at.flip];
        }
        emit(at.t);
    }
}

// The parts of work, and the tables every correlation reads: the roots for the
// real transforms, the twiddles, the powers of g and r, with the first
// sequence's y from x.
struct Prepared {
    double* part;  // part i at part + i stride
    std::size_t stride;
    double* r;
    const double* table;
    const double* tw;
    const std::uint32_t* perm;
};

Prepared prepare(const RaderPlan& plan, const Layout& lay, std::size_t q, const double* x,
                 double* work) {
    const std::size_t l = plan.p - 1, h = l / 2, m = plan.conv;
    Prepared at{};
    at.part = work;
    at.stride = lay.part;
    at.r = work + 2 * q * lay.part;
    double* table = work + lay.table;
    double* tw = work + lay.tw;
    std::uint32_t* perm = reinterpret_cast<std::uint32_t*>(work + lay.perm);
    unpack_roots(m, table);
    mixed_twiddles(plan.half, tw, table, m, unpack_roots_count(m));
    powers(plan.generator, plan.p, h, perm);
    // y and r from the roots W_p^t, t <= h, held in y's spare part meanwhile.
    double* y = at.part;
    double* r = at.r;
    double* spare = at.part + at.stride;
    unit_roots(plan.p, h + 1, reinterpret_cast<Complex*>(spare));
    gather(x, plan.p, perm, spare, y, r);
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
    const Isa isa = active_isa();
    if (isa == Isa::avx512)
        correlation_spectrum_avx512(yf, rf, m, table, spare);
    else if (isa == Isa::avx2_fma)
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

namespace {

// The correlation's length for the prime p: p - 1, or padded; 0 when too large.
std::size_t correlation_length(std::size_t p) {
    const std::size_t l = p - 1;
    if (mixed_supported(l)) return l;
    return l > (SIZE_MAX - 1) / 2 ? 0 : smooth_length(2 * l - 1);
}

}  // namespace

RaderPlan rader_plan(std::size_t p) {
    RaderPlan plan;
    plan.p = p;
    plan.generator = generator(p);
    plan.conv = correlation_length(p);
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

double rader_group_cost(std::size_t prime, std::size_t q) {
    const std::size_t conv = correlation_length(prime);
    if (conv == 0) return 1e300;
    // r's transform once; for each sequence two transforms, the products,
    // the gather and scatter; the q-point DFTs, q^2 products with their
    // indices at each of about p/2 bins (for q = 2, a sum and a difference
    // folded into the scatter); and the tables, about a microsecond at any
    // length (measured at 94 samples), which keeps short lengths padded.
    const double m = static_cast<double>(conv), p = static_cast<double>(prime);
    const double each = 2.0 * mixed_cost(conv / 2) + 15.0 * m + 40.0 * p;
    const double dq = static_cast<double>(q);
    const double dfts = q == 2 ? 0.0 : 14.0 * dq * dq * p;
    return mixed_cost(conv / 2) + dq * each + dfts + 20000.0;
}

std::size_t rader_group_prime(std::size_t n) {
    std::uint64_t rest = n, largest = 1, times = 0;
    for (std::uint64_t f = 2; f * f <= rest; ++f) {  // 64 bits: f * f must not wrap
        if (rest % f != 0) continue;
        std::uint64_t count = 0;
        while (rest % f == 0) {
            rest /= f;
            ++count;
        }
        largest = f;
        times = count;
    }
    if (rest > 1) {
        largest = rest;
        times = 1;
    }
    return largest % 2 == 1 && largest >= 3 && times == 1 && largest < n
               ? static_cast<std::size_t>(largest)
               : 0;
}

std::size_t rader_doubles(const RaderPlan& plan) { return layout(plan, 1).total; }

std::size_t rader_group_doubles(const RaderPlan& plan, std::size_t q) {
    return layout(plan, q).total;
}

double* rader_run(const RaderPlan& plan, const double* x, double* work) {
    const std::size_t m = plan.conv;
    const Prepared at = prepare(plan, layout(plan, 1), 1, x, work);
    double* y = at.part;
    double* r = at.r;
    double* yf = mixed_run(plan.half, at.tw, y, y, y + at.stride);
    const double sum = yf[0] + yf[1];  // Y[0], the sum of the y
    double* rf = mixed_run(plan.half, at.tw, r, r, r + at.stride);
    // The spectrum into the part the transform of y left free, and its
    // inverse alternating with the spent transform of r.
    double* pf = yf == y ? y + at.stride : y;
    correlate(yf, rf, m, at.table, pf);
    const double* qf = mixed_run(plan.half, at.tw, pf, pf, rf);

    double* out = yf;  // Y is spent
    scatter(qf, x[0], x[0] + sum, plan.p, at.perm, out);
    return out;
}

double* rader_group_run(const RaderPlan& plan, std::size_t q, const double* x, double* work) {
    const std::size_t p = plan.p, l = p - 1, m = plan.conv, n = q * p;
    const Layout lay = layout(plan, q);
    double* u = work + lay.samples;
    for (std::size_t a = 0; a < q; ++a) {
        // Runs of stride q between the wraps past n.
        double* ua = u + a * p;
        std::size_t j = p * a % n, b = 0;
        while (b < p) {
            for (; j < n && b < p; j += q) ua[b++] = x[j];
            j -= n;
        }
    }
    double* w = work + lay.roots;
    double* u0 = w + 6 * q;
    double* sum = w + 7 * q;
    for (std::size_t a = 0; a < q; ++a) u0[a] = u[a * p];
    // r and the first y come with the tables; r's transform serves every y.
    const Prepared at = prepare(plan, lay, q, u, work);
    const double* rf = mixed_run(plan.half, at.tw, at.r, at.r, at.r + at.stride);
    // Each sequence in its two parts; all take the same passes, so each
    // one's correlation ends at the same place in them.
    const double* q0 = nullptr;
    for (std::size_t a = 0; a < q; ++a) {
        double* y = at.part + 2 * a * at.stride;
        if (a > 0) {
            gather_more(u + a * p, p, at.perm, y);
            for (std::size_t j = l; j < m; ++j) y[j] = 0.0;
        }
        double* yf = mixed_run(plan.half, at.tw, y, y, y + at.stride);
        sum[a] = u0[a] + yf[0] + yf[1];
        double* pf = yf == y ? y + at.stride : y;
        correlate(yf, rf, m, at.table, pf);
        const double* qf = mixed_run(plan.half, at.tw, pf, pf, yf);
        if (a == 0) q0 = qf;
    }
    unit_roots(q, q, reinterpret_cast<Complex*>(w));
    (q == 2 ? combine<2> : combine<0>)(q0, 2 * at.stride, u0, sum, w, q, p, at.perm, w + 2 * q, u);
    return u;  // the u_a are spent
}

}  // namespace tarvex
